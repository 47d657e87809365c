#ifndef ZUK_RATING_PIECE_EFFECT_WALK_H
#define ZUK_RATING_PIECE_EFFECT_WALK_H

#include "core/basic_type.h"
#include "core/direction.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

// Every square one piece attacks from where it stands, handed to a test in a fixed order: the
// piece type's directions in Direction order, short ones before long ones, each seen from the
// owner. A short direction yields its square whatever it holds (the border included); a long one
// yields its empty squares and then exactly one blocking square (a piece or the border). One
// walker per player and type, with the test a template parameter, so nothing is looked up or
// allocated while walking.

namespace detail {

template <Player P, Direction D, class Test>
inline void visitDirection(const state::NumEffectState& state, Position square, Test& test) {
  constexpr Offset step = P == BLACK ? blackOffset(D) : -blackOffset(D);
  if constexpr (isShort(D)) {
    test(square + step);
  } else {
    Position target = square + step;
    while (state.boardWord(target).isEmptyCell()) {
      test(target);
      target += step;
    }
    test(target);
  }
}

template <Player P, class Test, Direction... Ds>
inline void visitDirections(const state::NumEffectState& state, Position square, Test& test) {
  (visitDirection<P, Ds>(state, square, test), ...);
}

}  // namespace detail

template <Player P, Ptype T, class Test>
void forEachEffectOfPtype(const state::NumEffectState& state, Position square, Test& test) {
  using detail::visitDirections;
  if constexpr (T == PAWN) {
    visitDirections<P, Test, U>(state, square, test);
  } else if constexpr (T == LANCE) {
    visitDirections<P, Test, LONG_U>(state, square, test);
  } else if constexpr (T == KNIGHT) {
    visitDirections<P, Test, UUL, UUR>(state, square, test);
  } else if constexpr (T == SILVER) {
    visitDirections<P, Test, UL, U, UR, DL, DR>(state, square, test);
  } else if constexpr (T == GOLD || T == PPAWN || T == PLANCE || T == PKNIGHT || T == PSILVER) {
    visitDirections<P, Test, UL, U, UR, L, R, D>(state, square, test);
  } else if constexpr (T == BISHOP) {
    visitDirections<P, Test, LONG_UL, LONG_UR, LONG_DL, LONG_DR>(state, square, test);
  } else if constexpr (T == ROOK) {
    visitDirections<P, Test, LONG_U, LONG_L, LONG_R, LONG_D>(state, square, test);
  } else if constexpr (T == PBISHOP) {
    visitDirections<P, Test, U, L, R, D, LONG_UL, LONG_UR, LONG_DL, LONG_DR>(state, square, test);
  } else if constexpr (T == PROOK) {
    visitDirections<P, Test, UL, UR, DL, DR, LONG_U, LONG_L, LONG_R, LONG_D>(state, square, test);
  } else {
    static_assert(T == KING);
    visitDirections<P, Test, UL, U, UR, L, R, DL, D, DR>(state, square, test);
  }
}

namespace detail {

template <Player P, class Test>
void forEachEffectOfPlayerPiece(const state::NumEffectState& state, Ptype type, Position square, Test& test) {
  switch (type) {
    case PPAWN: forEachEffectOfPtype<P, PPAWN>(state, square, test); break;
    case PLANCE: forEachEffectOfPtype<P, PLANCE>(state, square, test); break;
    case PKNIGHT: forEachEffectOfPtype<P, PKNIGHT>(state, square, test); break;
    case PSILVER: forEachEffectOfPtype<P, PSILVER>(state, square, test); break;
    case PBISHOP: forEachEffectOfPtype<P, PBISHOP>(state, square, test); break;
    case PROOK: forEachEffectOfPtype<P, PROOK>(state, square, test); break;
    case KING: forEachEffectOfPtype<P, KING>(state, square, test); break;
    case GOLD: forEachEffectOfPtype<P, GOLD>(state, square, test); break;
    case PAWN: forEachEffectOfPtype<P, PAWN>(state, square, test); break;
    case LANCE: forEachEffectOfPtype<P, LANCE>(state, square, test); break;
    case KNIGHT: forEachEffectOfPtype<P, KNIGHT>(state, square, test); break;
    case SILVER: forEachEffectOfPtype<P, SILVER>(state, square, test); break;
    case BISHOP: forEachEffectOfPtype<P, BISHOP>(state, square, test); break;
    case ROOK: forEachEffectOfPtype<P, ROOK>(state, square, test); break;
    default: break;  // an empty cell or the border attacks nothing
  }
}

}  // namespace detail

// The walk for the piece word of a piece on the board; an empty or border word visits nothing.
template <class Test>
void forEachEffectOfPiece(const state::NumEffectState& state, Piece piece, Test& test) {
  if (!piece.isPiece()) return;
  if (piece.owner() == BLACK)
    detail::forEachEffectOfPlayerPiece<BLACK>(state, piece.ptype(), piece.square(), test);
  else
    detail::forEachEffectOfPlayerPiece<WHITE>(state, piece.ptype(), piece.square(), test);
}

}  // namespace zuk::rating

#endif

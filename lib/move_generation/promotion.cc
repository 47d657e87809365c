#include "move_generation/promotion.h"

#include "core/ptype_table.h"
#include "move_generation/move_word.h"

namespace zuk::move_generation {
namespace {

using state::NumEffectState;

// P's unpromoted pieces of the basic type PT on the board.
template <Player P, Ptype PT>
PieceMask unpromotedPieces(const NumEffectState& state) {
  return (state.onBoardMask(P) - state.promotedMask()).selectBits(PtypeTable::maskIndex(PT), PtypeTable::maskBits(PT));
}

// The promoting move of P's piece of type PT leaving `from`, without its destination.
template <Player P, Ptype PT>
constexpr int32_t promotingBase(int from) {
  return moveBase<P>(promote(PT), from) + Move::PROMOTION_BIT;
}

// A fresh list always has room for every promotion of a player; a caller that collects several
// generators in one list may not, and a list must never run past its 600 slots.
inline void append(MoveStore& store, Move move) {
  if (store.room() > 0) store.push(move);
}

template <Player P>
bool isOpponentPiece(int32_t word) {
  return word != Piece::EMPTY_VALUE && canMoveOnto<P>(word);
}

// One destination of a step: an empty square gives the quiet promotion, an opponent piece the
// capturing one when captures are asked for.
template <Player P, bool Captures>
[[gnu::always_inline]] inline void promoteOnto(const NumEffectState& state, int32_t base, int to, MoveStore& store) {
  const int32_t word = state.boardWord(Position::makeDirect(to)).intValue();
  if (word == Piece::EMPTY_VALUE) {
    append(store, Move::makeDirect(base + to));
  } else if constexpr (Captures) {
    if (isOpponentPiece<P>(word)) append(store, Move::makeDirect(base + to + capturedBits(word)));
  }
}

template <Player P, Direction D, bool Captures>
[[gnu::always_inline]] inline void promoteStep(const NumEffectState& state, int32_t base, int from, MoveStore& store) {
  promoteOnto<P, Captures>(state, base, from + stepOf<P>(D), store);
}

// A line of a piece standing in the zone: every empty square up to the line's end, nearest
// first, then the capture at the end.
template <Player P, Direction D, bool Captures>
void promoteWholeLine(const NumEffectState& state, int32_t base, Piece piece, MoveStore& store) {
  constexpr int step = stepOf<P>(D);
  const int from = piece.square().index();
  const int end = state.longEffectEnd(piece.number(), absoluteDirection<P>(D)).index();
  for (int to = from + step; to != end; to += step) append(store, Move::makeDirect(base + to));
  if constexpr (Captures) {
    const int32_t word = state.boardWord(Position::makeDirect(end)).intValue();
    if (isOpponentPiece<P>(word)) append(store, Move::makeDirect(base + end + capturedBits(word)));
  }
}

// A forward line of a piece standing outside the zone: the part of the line inside the zone,
// farthest square first. An opponent piece at the end outside the zone leaves no square of the
// line in the zone either.
template <Player P, Direction D, bool Captures>
void promoteLineIntoZone(const NumEffectState& state, int32_t base, Piece piece, MoveStore& store) {
  constexpr int step = stepOf<P>(D);
  const int from = piece.square().index();
  const int end = state.longEffectEnd(piece.number(), absoluteDirection<P>(D)).index();
  if constexpr (Captures) {
    const int32_t word = state.boardWord(Position::makeDirect(end)).intValue();
    if (isOpponentPiece<P>(word)) {
      if (!inPromotionZone<P>(end)) return;
      append(store, Move::makeDirect(base + end + capturedBits(word)));
    }
  }
  for (int to = end - step; to != from && inPromotionZone<P>(to); to -= step)
    append(store, Move::makeDirect(base + to));
}

template <Player P, Ptype PT, bool Captures>
void promotionsOfPiece(const NumEffectState& state, Piece piece, MoveStore& store) {
  const int from = piece.square().index();
  const int rank = relativeRank<P>(from);
  constexpr auto base = [](int origin) { return promotingBase<P, PT>(origin); };
  if constexpr (PT == PAWN) {
    if (rank <= 4) promoteStep<P, U, Captures>(state, base(from), from, store);
  } else if constexpr (PT == KNIGHT) {
    if (rank <= 5) {
      promoteStep<P, UUL, Captures>(state, base(from), from, store);
      promoteStep<P, UUR, Captures>(state, base(from), from, store);
    }
  } else if constexpr (PT == SILVER) {
    if (rank <= 4) {
      promoteStep<P, UL, Captures>(state, base(from), from, store);
      promoteStep<P, U, Captures>(state, base(from), from, store);
      promoteStep<P, UR, Captures>(state, base(from), from, store);
    }
    if (rank <= 3) {
      promoteStep<P, DL, Captures>(state, base(from), from, store);
      promoteStep<P, DR, Captures>(state, base(from), from, store);
    }
  } else if constexpr (PT == LANCE) {
    if (rank <= 3)
      promoteWholeLine<P, U, Captures>(state, base(from), piece, store);
    else
      promoteLineIntoZone<P, U, Captures>(state, base(from), piece, store);
  } else if constexpr (PT == BISHOP) {
    if (rank <= 3) {
      promoteWholeLine<P, UL, Captures>(state, base(from), piece, store);
      promoteWholeLine<P, UR, Captures>(state, base(from), piece, store);
      promoteWholeLine<P, DL, Captures>(state, base(from), piece, store);
      promoteWholeLine<P, DR, Captures>(state, base(from), piece, store);
    } else {
      promoteLineIntoZone<P, UL, Captures>(state, base(from), piece, store);
      promoteLineIntoZone<P, UR, Captures>(state, base(from), piece, store);
    }
  } else {
    static_assert(PT == ROOK);
    if (rank <= 3) {
      promoteWholeLine<P, U, Captures>(state, base(from), piece, store);
      promoteWholeLine<P, L, Captures>(state, base(from), piece, store);
      promoteWholeLine<P, R, Captures>(state, base(from), piece, store);
      promoteWholeLine<P, D, Captures>(state, base(from), piece, store);
    } else {
      promoteLineIntoZone<P, U, Captures>(state, base(from), piece, store);
    }
  }
}

template <Player P, Ptype PT, bool Captures>
void promotionsOfKind(const NumEffectState& state, MoveStore& store) {
  for (PieceMask pieces = unpromotedPieces<P, PT>(state); pieces.any();)
    promotionsOfPiece<P, PT, Captures>(state, state.pieceWord(pieces.takeOneBit()), store);
}

template <Player P, bool Captures>
void promotionsOfAllKinds(const NumEffectState& state, MoveStore& store) {
  promotionsOfKind<P, PAWN, Captures>(state, store);
  promotionsOfKind<P, ROOK, Captures>(state, store);
  promotionsOfKind<P, BISHOP, Captures>(state, store);
  promotionsOfKind<P, LANCE, Captures>(state, store);
  promotionsOfKind<P, KNIGHT, Captures>(state, store);
  promotionsOfKind<P, SILVER, Captures>(state, store);
}

}  // namespace

template <Player P>
void generatePromotions(const NumEffectState& state, MoveStore& store) {
  promotionsOfAllKinds<P, false>(state, store);
}

template <Player P, Ptype PT>
void generatePromotions(const NumEffectState& state, MoveStore& store) {
  promotionsOfKind<P, PT, false>(state, store);
}

template <Player P>
void generatePromotionsWithCaptures(const NumEffectState& state, MoveStore& store) {
  promotionsOfAllKinds<P, true>(state, store);
}

#define ZUK_PROMOTION_INSTANTIATE(P)                                              \
  template void generatePromotions<P>(const NumEffectState&, MoveStore&);         \
  template void generatePromotions<P, PAWN>(const NumEffectState&, MoveStore&);   \
  template void generatePromotions<P, LANCE>(const NumEffectState&, MoveStore&);  \
  template void generatePromotions<P, KNIGHT>(const NumEffectState&, MoveStore&); \
  template void generatePromotions<P, SILVER>(const NumEffectState&, MoveStore&); \
  template void generatePromotions<P, BISHOP>(const NumEffectState&, MoveStore&); \
  template void generatePromotions<P, ROOK>(const NumEffectState&, MoveStore&);   \
  template void generatePromotionsWithCaptures<P>(const NumEffectState&, MoveStore&);

ZUK_PROMOTION_INSTANTIATE(BLACK)
ZUK_PROMOTION_INSTANTIATE(WHITE)

#undef ZUK_PROMOTION_INSTANTIATE

}  // namespace zuk::move_generation

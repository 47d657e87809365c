#ifndef ZUK_SEARCH_QUIESCENCE_SQUARE_TERMS_H
#define ZUK_SEARCH_QUIESCENCE_SQUARE_TERMS_H

// Square and piece terms of the quiescence move sources that attack pieces and answer threats,
// all as P sees the board: "ahead" is one step toward the opponent, "behind" one step back, so
// that a source written for BLACK reads the same for WHITE.

#include "core/basic_type.h"
#include "core/ptype_table.h"
#include "state/num_effect_state.h"

namespace zuk::search::quiescence_terms {

// One step toward the opponent's side on the same file; an opponent pawn there attacks `square`.
template <Player P>
constexpr Position ahead(Position square) {
  return square + Offset(0, -1).rotate180If(P);
}
// One step back toward P's side; for an opponent piece, the square in front of it.
template <Player P>
constexpr Position behind(Position square) {
  return square + Offset(0, 1).rotate180If(P);
}

// The piece numbers of a kind, promoted pieces included.
inline PieceMask kindMask(Ptype kind) {
  return PieceMask(static_cast<std::uint64_t>(PtypeTable::maskBits(kind)) << (32 * PtypeTable::maskIndex(kind)));
}

// The opponent's pieces of a kind that stand on the board.
template <Player P>
PieceMask opponentPiecesOf(const state::NumEffectState& state, Ptype kind) {
  return state.onBoardMask(alt(P)) & kindMask(kind);
}

// Whether one of P's bishops or horses attacks the square.
template <Player P>
bool bishopKindAttacks(const state::NumEffectState& state, Position square) {
  return (state.attackersOf(P, square) & kindMask(BISHOP)).any();
}

// Whether the square holds P's unpromoted pawn.
template <Player P>
bool holdsOwnPawn(const state::NumEffectState& state, Position square) {
  const Piece piece = state.boardWord(square);
  return piece.isPlayerPiece(P) && piece.ptype() == PAWN;
}

// Whether P may drop a pawn on the square's file (no unpromoted pawn of P there yet).
template <Player P>
bool pawnDropAllowedOnFile(const state::NumEffectState& state, Position square) {
  return state.hasPieceOnStand(P, PAWN) && !state.isPawnMaskSet(P, square.x());
}

// Whether an unpromoted piece of the kind may stand on the square (the last ranks are closed to
// pawns, lances and knights).
template <Player P>
bool mayStandOn(Ptype kind, Position square) {
  const int limit = PtypeTable::standLimit(P, kind);
  return P == BLACK ? square.y() >= limit : square.y() <= limit;
}

}  // namespace zuk::search::quiescence_terms

#endif

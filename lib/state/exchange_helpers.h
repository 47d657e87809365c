#ifndef ZUK_STATE_EXCHANGE_HELPERS_H
#define ZUK_STATE_EXCHANGE_HELPERS_H

#include "core/basic_type.h"
#include "core/board_table.h"
#include "state/num_effect_state.h"

#include <bit>
#include <cstdint>

namespace zuk::search {

// A piece of P that can capture on `square` without exposing P's king, other than the piece
// numbered like `excluded` (callers pass P's king: the question is whether anything but the king
// can take). PIECE_EMPTY when there is none.
//
// The choice among several capturers is fixed so that every caller agrees: an unpinned attacker
// if there is one, the lowest-numbered (so a pawn before a knight, a silver, a gold, the king,
// and the king before lances, bishops and rooks); otherwise a pinned attacker that stays on its
// pin line by capturing there. Pure mask arithmetic on the attack set; the king gets no special
// treatment, so an unexcluded king counts even on a defended square.
template <Player P>
Piece selectLegalAttacker(const state::NumEffectState& state, Position square, Piece excluded) {
  PieceMask candidates = state.attackersOf(P, square);
  candidates.reset(excluded.number());
  if (candidates.none()) return PIECE_EMPTY;
  const PieceMask unpinned = candidates - state.pinMask(P);
  if (unpinned.any()) return state.pieceWord(unpinned.lowestNumber());
  // Every candidate is pinned, so it may capture only along the line from its king through it.
  // Two pinned pieces never share a line from their king, so at most one qualifies; the highest
  // number is tried first.
  const Position king = state.kingSquareOf(P);
  const Direction wanted = BoardTable::shortDirection<P>(king, square);
  for (uint64_t rest = candidates.toU64(); rest != 0;) {
    const int number = 63 - std::countl_zero(rest);
    rest &= ~(uint64_t{1} << number);
    const Piece piece = state.pieceWord(number);
    if (BoardTable::shortDirection<P>(king, piece.square()) == wanted) return piece;
  }
  return PIECE_EMPTY;
}

}  // namespace zuk::search

#endif

#ifndef ZUK_MOVE_GENERATION_MOVE_WORD_H
#define ZUK_MOVE_GENERATION_MOVE_WORD_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"

#include <cstdint>

namespace zuk::move_generation {

// The word-level tests and constants that every board-move generator shares. They are written
// on the raw 32-bit words of the board and of moves because the generators run at every node of
// every search: one test per destination, one add to put the destination and the captured type
// into a prepared move word, one XOR to promote.
//
// Directions are named as the mover sees them: a WHITE step is the BLACK step negated, and a
// WHITE "rank r" is board rank 10 - r.

// The board offset of direction d for P (a sliding direction steps like its short form).
template <Player P>
constexpr int stepOf(Direction d) {
  return P == BLACK ? blackOffset(d).intValue() : -blackOffset(d).intValue();
}

// The absolute direction (BLACK's frame) of P's direction d: the long-line ends and the
// King8Info of the position are kept per absolute direction.
template <Player P>
constexpr Direction absoluteDirection(Direction d) {
  if constexpr (P == BLACK) {
    return d;
  } else {
    return isLong(d) ? shortToLong(inverse(longToShort(d))) : inverse(d);
  }
}

// P may move onto a cell holding this word: PIECE_EMPTY or an opponent piece, never an own piece
// or the border. The values of PIECE_EMPTY (0x8000) and PIECE_EDGE (0xfff14000) make this one
// test per player: for BLACK the carry out of the PtypeO nibble clears bit 20 exactly for WHITE
// pieces, bit 14 marks the border; for WHITE the sign bit marks WHITE pieces and the border.
template <Player P>
constexpr bool canMoveOnto(int32_t word) {
  if constexpr (P == BLACK) {
    return ((static_cast<uint32_t>(word) + 0xe0000u) & 0x104000u) == 0;
  } else {
    return word >= 0;
  }
}

// At a line end (never PIECE_EMPTY) the same test asks only for an opponent piece.
template <Player P>
constexpr bool isOpponentAtLineEnd(int32_t word) {
  return canMoveOnto<P>(word);
}

// The captured-type bits of a move onto a cell holding this word; 0 for PIECE_EMPTY.
constexpr int32_t capturedBits(int32_t word) { return word & 0xf0000; }

// Square in P's promotion zone (ranks 1-3 as P sees them). The low nibble of a square is its
// rank plus one, so both tests hold for all 81 squares.
template <Player P>
constexpr bool inPromotionZone(int square) {
  if constexpr (P == BLACK) {
    return (square & 15) <= 4;
  } else {
    return (square & 8) != 0;
  }
}
template <Player P>
constexpr bool inPromotionZone(Position square) {
  return inPromotionZone<P>(square.index());
}

// The rank of a square as P sees it (1 = the farthest rank).
template <Player P>
constexpr int relativeRank(int square) {
  const int rank = (square & 15) - 1;
  return P == BLACK ? rank : 10 - rank;
}

// The move word of P's piece of type `ptype` leaving `from`, with destination 0 and nothing
// captured: adding a destination and the captured bits completes a plain move.
template <Player P>
constexpr int32_t moveBase(Ptype ptype, int from) {
  return static_cast<int32_t>((static_cast<uint32_t>(newPtypeO(P, ptype)) << 24) + (static_cast<uint32_t>(from) << 8));
}
// The same from the piece's own word: its PtypeO (bits 16-23) and square.
constexpr int32_t moveBase(Piece piece) {
  const uint32_t word = static_cast<uint32_t>(piece.intValue());
  return static_cast<int32_t>(((word & 0xff0000u) << 8) + ((word & 0xffu) << 8));
}

// The full move onto `to` whose board word is `word`.
constexpr Move moveOnto(int32_t base, int to, int32_t word) { return Move::makeDirect(base + to + capturedBits(word)); }

}  // namespace zuk::move_generation

#endif

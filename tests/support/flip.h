#ifndef ZUK_TESTS_SUPPORT_FLIP_H
#define ZUK_TESTS_SUPPORT_FLIP_H

#include "state/simple_state.h"

#include <vector>

namespace zuk::test {

// The same position seen from the other side of the board: every square turned round
// (file f, rank r -> 10 - f, 10 - r), every piece on the board and in hand changing owner, and
// the other side to move. Everything the rules say about BLACK in the original holds for WHITE
// in the flipped position, so a test written for BLACK runs for WHITE by flipping its fixture
// and its expectations.
//
// Piece numbers keep their order: pieces are placed in increasing number, so within a kind the
// flipped position numbers them in the same order (the same numbers when the original's numbers
// of each kind are contiguous from the first). The two kings swap numbers, as their owners do.
state::SimpleState flipped(const state::SimpleState& s);

inline Position flipped(Position square) { return square.isPieceStand() ? square : square.rotate180(); }
inline Move flipped(Move move) { return move.rotate180(); }
std::vector<Move> flipped(const std::vector<Move>& moves);

}  // namespace zuk::test

#endif

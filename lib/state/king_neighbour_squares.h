#ifndef ZUK_STATE_KING_NEIGHBOUR_SQUARES_H
#define ZUK_STATE_KING_NEIGHBOUR_SQUARES_H

#include "core/basic_type.h"

#include <cstdint>

namespace zuk::state {

class NumEffectState;

// Squares (square values, one byte each) around a king; never more than its eight neighbours.
using KingNeighbourSquareList = FixedVector<std::uint8_t, 8>;

// Around the king that P attacks, on `king`: the neighbours holding a defender's piece that P
// attacks and that only the king defends are the squares the king may have to leave to
// recapture on. Appends the neighbours that only the king defends and that are not one step
// from any of those squares (they would lose their only defender), and returns them as a mask
// over the neighbour order of NonAdjacentNeighbourTable (offsets 17, 16, 15, 1, -1, -15, -16,
// -17). Returns 0 and appends nothing when no neighbour qualifies or there is no king (square 0).
template <Player P>
std::uint8_t collectKingNeighbourSquares(const NumEffectState& state, Position king, KingNeighbourSquareList& out);
int collectKingNeighbourSquares(Player attacker, const NumEffectState& state, Position king,
                                KingNeighbourSquareList& out);

}  // namespace zuk::state

#endif

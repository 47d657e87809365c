/*
 * For an attacker P, finds the neighbours of the defending king that only the king defends and
 * that it could still hold. A first pass marks the defender's pieces next to the king that P
 * attacks and only one defender covers. A second pass walks the neighbour list that
 * NonAdjacentNeighbourTable gives for that pattern. It appends the neighbours that have exactly
 * one defender and reports them as a bitmask.
 */
#include "state/king_neighbour_squares.h"

#include "core/non_adjacent_neighbour_table.h"
#include "state/num_effect_state.h"

namespace zuk::state {

template <Player P>
std::uint8_t collectKingNeighbourSquares(const NumEffectState& state, Position king, KingNeighbourSquareList& out) {
  constexpr Player DEFENDER = alt(P);
  // A missing king (square 0) has no neighbours; its offsets would index before the board.
  if (king.isPieceStand()) return 0;
  unsigned pattern = 0;
  // Bit j of the pattern stands for neighbour j.
  for (int j = 0; j < 8; ++j) {
    const Position n = king + NonAdjacentNeighbourTable::neighbourOffset(j);
    if (state.pieceAt(n).isPlayerPiece(DEFENDER) && state.hasEffectAt(P, n) && state.countEffect(DEFENDER, n) == 1)
      pattern |= 1u << j;
  }
  // With no such piece there is nothing for the second pass to filter.
  if (pattern == 0) return 0;

  std::uint8_t result = 0;
  for (const int j : NonAdjacentNeighbourTable::patternList(pattern)) {
    const Position n = king + NonAdjacentNeighbourTable::neighbourOffset(j);
    // Skips edge cells, and neighbours that a second defender also covers.
    if (state.pieceAt(n).isEdge() || state.countEffect(DEFENDER, n) != 1) continue;
    out.pushBack(static_cast<std::uint8_t>(n.index()));
    result |= static_cast<std::uint8_t>(1u << j);
  }
  return result;
}

template std::uint8_t collectKingNeighbourSquares<BLACK>(const NumEffectState&, Position, KingNeighbourSquareList&);
template std::uint8_t collectKingNeighbourSquares<WHITE>(const NumEffectState&, Position, KingNeighbourSquareList&);

// Picks the template for the runtime player; the byte mask comes back widened to int.
int collectKingNeighbourSquares(Player attacker, const NumEffectState& state, Position king,
                                KingNeighbourSquareList& out) {
  return attacker == BLACK ? collectKingNeighbourSquares<BLACK>(state, king, out)
                           : collectKingNeighbourSquares<WHITE>(state, king, out);
}

}  // namespace zuk::state

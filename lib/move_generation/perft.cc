/*
 * Run-time entry points over the perftFrom template: perft counts the leaves for the side to move,
 * and perftDivide splits that count by root move.
 */
#include "move_generation/perft.h"

namespace zuk::move_generation {
namespace {

template <Player P>
std::uint64_t perftOf(state::NumEffectState& state, int depth, PerftCounting counting) {
  // The counting mode is fixed here once, so it is a template argument throughout the recursion.
  return counting == PerftCounting::BULK ? perftFrom<P, PerftCounting::BULK>(state, depth)
                                         : perftFrom<P, PerftCounting::FULL>(state, depth);
}

template <Player P>
std::vector<PerftDivision> divideOf(state::NumEffectState& state, int depth, PerftCounting counting) {
  std::vector<PerftDivision> divisions;
  // Unlike perftFrom, which returns 1 at depth 0, a zero or negative depth gives an empty division
  // list.
  if (depth <= 0) return divisions;
  MoveVector moves;
  generateAllLegalMoves<P>(state, moves);
  for (const Move move : moves) {
    std::uint64_t leaves = 0;
    // The opponent's subtree is counted at depth - 1 while the move is made; makeUnmakeMove
    // restores the position before the next move.
    state::makeUnmakeMove<P>(state, move, [&](Position) { leaves = perftOf<alt(P)>(state, depth - 1, counting); });
    divisions.push_back({move, leaves});
  }
  return divisions;
}

}  // namespace

std::uint64_t perft(state::NumEffectState& state, int depth, PerftCounting counting) {
  return state.turn() == BLACK ? perftOf<BLACK>(state, depth, counting) : perftOf<WHITE>(state, depth, counting);
}

std::vector<PerftDivision> perftDivide(state::NumEffectState& state, int depth, PerftCounting counting) {
  return state.turn() == BLACK ? divideOf<BLACK>(state, depth, counting) : divideOf<WHITE>(state, depth, counting);
}

}  // namespace zuk::move_generation

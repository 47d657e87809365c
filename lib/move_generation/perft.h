#ifndef ZUK_MOVE_GENERATION_PERFT_H
#define ZUK_MOVE_GENERATION_PERFT_H

#include "core/basic_type.h"
#include "move_generation/all_moves.h"
#include "move_generation/move_list.h"
#include "state/apply_move.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <vector>

namespace zuk::move_generation {

// Perft: the number of leaves of the tree of legal moves of a given depth. Comparing it with
// counts known from elsewhere checks move generation and make/undo together, since one wrong
// or missing move anywhere in the tree changes the total; its speed is the plainest benchmark
// of both.
//
// How the last ply is counted:
// - BULK: the moves of each position one ply above the leaves are generated and counted, not
//   made (measures generation);
// - FULL: every leaf move is made and undone as well (measures make/undo on top).
// Both give the same number.
enum class PerftCounting { BULK, FULL };

// Leaves below the position with P to move; the position is the same again afterwards.
template <Player P, PerftCounting Counting>
std::uint64_t perftFrom(state::NumEffectState& state, int depth) {
  if (depth <= 0) return 1;
  MoveVector moves;
  generateAllLegalMoves<P>(state, moves);
  std::uint64_t leaves = 0;
  if (depth == 1) {
    if constexpr (Counting == PerftCounting::BULK) {
      return moves.size();
    } else {
      for (const Move move : moves) state::makeUnmakeMove<P>(state, move, [&](Position) { ++leaves; });
      return leaves;
    }
  }
  for (const Move move : moves)
    state::makeUnmakeMove<P>(state, move, [&](Position) { leaves += perftFrom<alt(P), Counting>(state, depth - 1); });
  return leaves;
}

// The same for the side to move.
std::uint64_t perft(state::NumEffectState& state, int depth, PerftCounting counting = PerftCounting::BULK);

// The leaves below each legal move of the side to move (depth counts the root move), in the
// order of generateAllLegalMoves; their sum is perft(state, depth).
struct PerftDivision {
  Move move;
  std::uint64_t leaves;
};
std::vector<PerftDivision> perftDivide(state::NumEffectState& state, int depth,
                                       PerftCounting counting = PerftCounting::BULK);

}  // namespace zuk::move_generation

#endif

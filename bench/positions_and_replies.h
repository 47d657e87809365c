#ifndef ZUK_BENCH_POSITIONS_AND_REPLIES_H
#define ZUK_BENCH_POSITIONS_AND_REPLIES_H

#include <cstddef>
#include <random>
#include <vector>

#include "move_generation/all_moves.h"
#include "state/num_effect_state.h"

namespace zuk::bench {

// A position reached by one legal move from positions[before].
struct PositionAfterMove {
  state::NumEffectState state;
  Move move;
  std::size_t before;
};

// The fixed inputs of the evaluation-term benchmarks: every tenth position of ten seeded random
// games, and every legal move played from each, so that an incremental update can be timed
// against a full computation on the same positions.
struct PositionsAndReplies {
  std::vector<state::NumEffectState> positions;
  std::vector<PositionAfterMove> afters;
};

inline PositionsAndReplies seededPositionsAndReplies() {
  PositionsAndReplies out;
  for (unsigned seed = 1; seed <= 10; ++seed) {
    std::mt19937 rng(seed);
    state::NumEffectState state;
    for (int ply = 1; ply <= 80; ++ply) {
      move_generation::MoveVector legal;
      move_generation::generateAllLegalMoves(state, legal);
      if (legal.empty()) break;
      if (ply % 10 == 0) {
        out.positions.push_back(state);
        for (const Move m : legal) {
          out.afters.push_back(PositionAfterMove{state, m, out.positions.size() - 1});
          out.afters.back().state.makeMove(m);
        }
      }
      state.makeMove(legal[rng() % legal.size()]);
    }
  }
  return out;
}

}  // namespace zuk::bench

#endif

#ifndef ZUK_BENCH_SEEDED_RANDOM_GAMES_H
#define ZUK_BENCH_SEEDED_RANDOM_GAMES_H

// The middle-game samples of several benchmarks come from the same seeded random games, so that
// their figures are taken on the same kind of positions run after run.

#include "core/move.h"
#include "move_generation/all_moves.h"
#include "state/num_effect_state.h"

#include <random>

namespace zuk::bench {

// Plays one game per seed 1..games of up to `plies` uniformly chosen legal moves from the
// initial position (a game ends early when the side to move has none), calling
// visit(state, move, ply) after each move with the position it reached.
template <class Visit>
void playSeededRandomGames(unsigned games, int plies, Visit&& visit) {
  for (unsigned seed = 1; seed <= games; ++seed) {
    std::mt19937 rng(seed);
    state::NumEffectState state;
    for (int ply = 1; ply <= plies; ++ply) {
      move_generation::MoveVector legal;
      move_generation::generateAllLegalMoves(state, legal);
      if (legal.empty()) break;
      const Move move = legal[rng() % legal.size()];
      state.makeMove(move);
      visit(static_cast<const state::NumEffectState&>(state), move, ply);
    }
  }
}

}  // namespace zuk::bench

#endif

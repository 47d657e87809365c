#ifndef ZUK_TESTS_EVAL_ML_EVALUATION_HARNESS_H
#define ZUK_TESTS_EVAL_ML_EVALUATION_HARNESS_H

#include "state/num_effect_state.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zuk::test {

// The differential check of the learned evaluation: seeded random legal games from fixed
// starts, and at every move (and now and then a pass), inside the move's make-and-undo
// callback, the parent's object is copied and updated and compared, field by field and by
// score, with an object built from scratch on the position after the move. Every feature
// family runs it with its blocks random; the weights must be loaded before.
struct HarnessOptions {
  std::uint32_t seed = 7;
  int gamesPerStart = 2;
  int plies = 120;
  // SFEN starts; empty means harnessStarts().
  std::vector<std::string> starts;
};

// The fixture starts: the initial position, handicap starts, middle games with pieces in hand
// and king attacks.
std::vector<std::string> harnessStarts();

// Runs the games; a mismatch is a test failure that names the start, the moves played and the
// first differing field. Returns the number of updates checked.
int expectUpdatesMatchConstruction(const HarnessOptions& options = {});

// Every position met along `gamesPerStart` seeded random games of up to `plies` moves from each
// of the fixture starts, the starts included.
std::vector<state::NumEffectState> randomGamePositions(std::uint32_t seed, int gamesPerStart, int plies);

}  // namespace zuk::test

#endif

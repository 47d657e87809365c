#ifndef ZUK_TESTS_EVAL_ML_FAMILY_FIXTURE_H
#define ZUK_TESTS_EVAL_ML_FAMILY_FIXTURE_H

#include "core/move.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zuk::test {

// What the tests of single feature families share: synthetic weights, positions by SFEN, their
// mirror images, and every legal move of the positions along seeded random games.

// Pieces the text leaves out go to `restTo`'s hand.
state::NumEffectState positionOf(const std::string& sfen, Player restTo = WHITE);
// The SFEN of the left-right mirror image (file f -> 10 - f), hands and side to move unchanged.
std::string mirroredSfen(const std::string& sfen);

// Every entry uniform in -range..range, from the seed.
void fillRandom(eval::ml::Weights& weights, std::uint32_t seed, int range = 1000);

// The evaluation object after `move`, updated from the object of the position before it.
eval::ml::OpenMidEndingEval updatedAfter(const state::NumEffectState& before, Move move);
eval::ml::OpenMidEndingEval updatedAfter(const std::string& sfen, const std::string& usiMove);

// Calls `check` for every legal move of every position met along `games` seeded random games of
// `plies` moves from each start; inside the move's make-and-undo, with the position before the
// move and the position after it (whose change records describe the move).
using MoveCheck =
    std::function<void(const state::NumEffectState& before, const state::NumEffectState& after, Move move)>;
void forEveryLegalMove(const std::vector<std::string>& starts, std::uint32_t seed, int games, int plies,
                       const MoveCheck& check);

}  // namespace zuk::test

#endif

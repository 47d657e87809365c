// The learned evaluation as a whole, on data from our generator loaded through the real loaders:
// updates agree with construction from every fixture start, the two colours score alike, and the
// default data score material alone.
#include "core/piece_numbers.h"
#include "eval/ml/drop_forks.h"
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/major_pieces_and_kings.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/position_queries.h"
#include "move_generation/all_moves.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;

class WholeEvaluationTest : public test::RandomLearnedDataTest<4627> {};

// A seeded sample of the long runs of the benchmark: the fixture starts, handicap boards
// included, with every family's tables random.
TEST_F(WholeEvaluationTest, UpdatesEqualConstructionFromEveryStart) {
  test::HarnessOptions options;
  options.seed = 4627;
  options.gamesPerStart = 4;
  options.plies = 160;
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 4000);
}

// Two terms are not quite the same for both colours, by their weights' design: the silver fork,
// which tries both colours' golds in the same order, and the rank pair of two opposing rooks
// that turning the board maps onto themselves (alike promoted, on mirrored ranks or both in hand),
// which both colours read with the same sign.
MultiInt termsNotTurnedExactly(const NumEffectState& state, const OpenMidEndingEval& eval) {
  const Piece a = state.pieceWord(ROOK_NUMBER_RANGE.first), b = state.pieceWord(ROOK_NUMBER_RANGE.first + 1);
  const bool pairOntoItself = a.owner() != b.owner() && a.isPromoted() == b.isPromoted() &&
                              (a.isOnBoard() ? b.isOnBoard() && a.square().y() + b.square().y() == 10 : !b.isOnBoard());
  return SilverFork::eval(state, eval) + (pairOntoItself ? RookPairRank::eval(state, eval) : MultiInt());
}

// Turning the board round and exchanging the colours negates every lane of the staged sum and
// the integer terms (the score itself only nearly: clearing bit 0 rounds both signs down).
TEST_F(WholeEvaluationTest, TheOtherColourScoresTheNegatedLanes) {
  for (const NumEffectState& state : test::randomGamePositions(4627, 2, 120)) {
    const NumEffectState turned(test::flipped(state));
    const OpenMidEndingEval eval(state), turnedEval(turned);
    const MultiInt lanes = eval.stageSum() - termsNotTurnedExactly(state, eval);
    const MultiInt turnedLanes = turnedEval.stageSum() - termsNotTurnedExactly(turned, turnedEval);
    ASSERT_EQ(turnedLanes, test::negated(lanes)) << state;
    ASSERT_EQ(turnedEval.integerTerms(), -eval.integerTerms()) << state;
    ASSERT_EQ(turnedEval.progress.progress(), eval.progress.progress()) << state;
  }
}

class DefaultDataTest : public test::LearnedDataTest {
 protected:
  void SetUp() override {
    test::LearnedDataTest::SetUp();
    generateLearnedData(directory_.path(), GeneratedDataOptions{});
    ASSERT_TRUE(OpenMidEndingEval::load(directory_.file("data/test-eval.txt")));
    ASSERT_TRUE(NewProgress::load(directory_.file("data/test-progress.txt")));
  }

  test::TemporaryDirectory directory_;
};

// The data the build installs hold the piece values alone: every position scores 16 times its
// material balance, whether its object was built afresh or brought up to date move by move.
TEST_F(DefaultDataTest, EveryPositionScoresSixteenTimesItsMaterial) {
  std::mt19937 random(16);
  for (const std::string& start : test::harnessStarts()) {
    NumEffectState state(test::stateFromSfen(start, WHITE));
    OpenMidEndingEval updated(state);
    for (int ply = 0; ply < 200; ++ply) {
      ASSERT_EQ(OpenMidEndingEval(state).value(), 16 * materialValue(state)) << state;
      ASSERT_EQ(updated.value(), 16 * materialValue(state)) << state;
      move_generation::MoveVector moves;
      move_generation::generateAllLegalMoves(state, moves);
      if (moves.empty()) break;
      const Move move = moves[random() % moves.size()];
      state::makeUnmakeMove(state, move, [&](Position) { updated.update(state, move); });
      state.makeMove(move);
    }
  }
}

}  // namespace
}  // namespace zuk::eval::ml

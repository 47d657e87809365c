/*
 * Checks how search trace lines turn an evaluation value into pawn hundredths and print it with
 * the moves. The pawn unit is either the classic pawn capture value or, for the learned
 * evaluation, the loaded pawn values times half the progress maximum. writeRootMoveLine and
 * writePVLine then print 200 × value / unit, truncated toward zero. The fixture resets the
 * progress evaluation and the learned piece values before and after each test, so a loaded value
 * never carries into the next one.
 */
#include "search/trace_lines.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/piece_pair_fixture.h"
#include "eval/progress_eval.h"
#include "support/learned_piece_values.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

namespace zuk::search {
namespace {

const Move PAWN_76(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
const Move PAWN_34(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE);

TEST(TraceLinesTest, LearnedPawnUnitFormula) {
  // BLACK's pawn 100, WHITE's -100, progress maximum 17: 200 × 8.
  EXPECT_EQ(learnedPawnUnit(100, -100, 17), 1600);
  // (63 − (−64)) × (6 / 2) = 381, and clearing bit 0 leaves 380.
  EXPECT_EQ(learnedPawnUnit(63, -64, 6), 380) << "the lowest bit is cleared";
}

// Each evaluation's pawn unit as the evaluation itself holds it after its set-up: the classic
// capture values, and the learned piece values and progress maximum as loaded.
class PawnUnitTest : public eval::test::PiecePairFixture {
 protected:
  // Resetting here as well as in TearDown lets each test start with nothing loaded, whatever ran
  // before it.
  void SetUp() override {
    PiecePairFixture::SetUp();
    eval::ProgressEval::resetForTesting();
    test::clearLearnedPieceValues();
  }
  void TearDown() override {
    eval::ProgressEval::resetForTesting();
    test::clearLearnedPieceValues();
    PiecePairFixture::TearDown();
  }
  // The directory that setLearnedPieceValues writes into and loads from; every case of a test
  // shares it.
  test::TemporaryDirectory learnedDirectory_;
};

TEST_F(PawnUnitTest, ClassicUnitIsThePawnsCaptureValue) {
  ASSERT_TRUE(eval::ProgressEval::setUp(zeroFile()));
  EXPECT_EQ(pawnUnit<eval::ProgressEval>(), 4096);
  EXPECT_EQ(classicPawnUnit(), 4096);
  std::ostringstream os;
  writeRootMoveLine(os, 2048, pawnUnit<eval::ProgressEval>(), PAWN_76, std::nullopt);
  EXPECT_EQ(os.str(), " <  100 +7776FU\n") << "one classic pawn reads 100";
}

TEST_F(PawnUnitTest, LearnedUnitFollowsTheLoadedPawnValueAndProgressMaximum) {
  // Every other piece keeps a value of its own, so that reading the wrong entry shows.
  const struct {
    int pawn;
    int maxProgress;
    int expected;  // 2 × pawn × (maxProgress / 2)
  } cases[] = {{100, 17, 1600}, {128, 32, 4096}, {90, 2, 180}, {37, 1001, 37000}};
  for (const auto& c : cases) {
    std::map<Ptype, int> weights = test::classicPieceWeights();
    weights[PAWN] = c.pawn;
    test::setLearnedPieceValues(learnedDirectory_, weights, c.maxProgress);
    EXPECT_EQ(pawnUnit<eval::ml::OpenMidEndingEval>(), c.expected) << c.pawn << " " << c.maxProgress;
  }
  std::ostringstream os;
  // The unit is 37000, from the last case of the loop, because each setLearnedPieceValues replaces
  // the values loaded before it.
  writeRootMoveLine(os, -1664, pawnUnit<eval::ml::OpenMidEndingEval>(), PAWN_76, std::nullopt);
  EXPECT_EQ(os.str(), " <   -8 +7776FU\n") << "200 × -1664 / 37000 = -8.99, toward zero";
}

TEST(TraceLinesTest, RootMoveLines) {
  const struct {
    int value;
    int pawnUnit;
    std::optional<std::size_t> leftOut;
    const char* expected;
  } cases[] = {
      {2048, 4096, std::nullopt, " <  100 +7776FU\n"},      {-2048, 4096, std::nullopt, " < -100 +7776FU\n"},
      {0, 4096, std::nullopt, " <    0 +7776FU\n"},         {20, 4096, std::nullopt, " <    0 +7776FU\n"},
      {-30, 4096, std::nullopt, " <   -1 +7776FU\n"},       {249999998, 4096, std::nullopt, " <12207031 +7776FU\n"},
      {800, 1600, std::size_t{3}, "[3]  <  100 +7776FU\n"}, {800, 1600, std::size_t{0}, "[0]  <  100 +7776FU\n"},
  };
  // The case −30 gives 200 × −30 / 4096 = −1.46, printed as −1. For 249999998, the product 200 ×
  // value is past 32 bits, and the result 12207031 overflows the four-column field. A leftOut
  // index is printed as a "[n] " prefix.
  for (const auto& c : cases) {
    std::ostringstream os;
    writeRootMoveLine(os, c.value, c.pawnUnit, PAWN_76, c.leftOut);
    EXPECT_EQ(os.str(), c.expected) << c.value;
  }
}

TEST(TraceLinesTest, PrincipalVariationLines) {
  const std::vector<Move> pv = {PAWN_76, PAWN_34};
  const struct {
    int value;
    char mark;
    std::size_t moves;
    std::optional<std::size_t> leftOut;
    const char* expected;
  } cases[] = {
      {4096, '*', 2, std::nullopt, "*   200 +7776FU-3334FU\n"},
      {-2048, '&', 1, std::nullopt, "&  -100 +7776FU\n"},
      {0, ' ', 0, std::nullopt, "      0 \n"},
      {4096, '*', 2, std::size_t{2}, "[2] *   200 +7776FU-3334FU\n"},
  };
  for (const auto& c : cases) {
    std::ostringstream os;
    // pv.data() + c.moves limits the line to the first c.moves moves; with zero moves, only the
    // mark, the value and a trailing space are printed.
    writePVLine(os, c.value, 4096, c.mark, pv.data(), pv.data() + c.moves, c.leftOut);
    EXPECT_EQ(os.str(), c.expected) << c.value;
  }
}

}  // namespace
}  // namespace zuk::search

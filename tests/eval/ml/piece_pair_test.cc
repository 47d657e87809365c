// Pairs of neighbouring pieces: the numbering of the index tables, the weights the set-up clears,
// the value from scratch and its update after every kind of move.
#include "eval/ml/piece_pair.h"

#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "support/flip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::positionOf;

// Slot of a BLACK piece of the given type; slots of 16 and above belong to BLACK, as the owner
// checks below (q < 16) rely on.
constexpr int B(int ptype) { return 16 + ptype; }
// Slot of a WHITE piece: the bare type, always below 16.
constexpr int W(int ptype) { return ptype; }
// True only when the low four bits name a real piece type, so empty and other non-piece slot
// values are skipped in the symmetry check.
bool isPieceSlot(int slot) { return (slot & 15) >= PPAWN; }

// Random weights installed as the loader installs them.
class PiecePairTest : public ::testing::Test {
 protected:
  // The order matters: setUp clears some of the random weights before compile builds the tables
  // from them, so the compiled tables see the cleared values; the seed 39 keeps each run
  // identical.
  static void SetUpTestSuite() {
    PiecePair::init();
    weights_ = std::make_unique<Weights>(PiecePair::DIMENSION);
    test::fillRandom(*weights_, 39);
    PiecePair::setUp(*weights_);
    PiecePair::compile(*weights_);
  }
  // The compiled tables go back to the resident weights, which the evaluation from scratch reads.
  static void TearDownTestSuite() {
    // A dimension of 0 means no resident weights are loaded; the tables are then compiled from an
    // all-zero set of the right size instead.
    const Weights& resident = OpenMidEndingEval::piecePairWeights();
    if (resident.dimension() != 0)
      PiecePair::compile(resident);
    else
      PiecePair::compile(Weights(PiecePair::DIMENSION));
    weights_.reset();
  }
  // A value from scratch with the suite's weights, used as the reference for every other check.
  static int value(const NumEffectState& state) { return PiecePair::eval(state, *weights_); }

  static std::unique_ptr<Weights> weights_;
};

std::unique_ptr<Weights> PiecePairTest::weights_;

// For each unordered pair of types, the numbers from every relation, both owners and both orders
// are pooled; equal types yield 11 distinct numbers, unequal types 13.
TEST_F(PiecePairTest, PlainNumbersRunOverTheTypePairsElevenOrThirteenEach) {
  std::set<int> all;
  for (int i = PPAWN; i <= ROOK; ++i)
    for (int j = i; j <= ROOK; ++j) {
      std::set<int> numbers;
      for (int d = 0; d < PiecePair::RELATIONS; ++d)
        for (int q : {B(i), W(i)})
          for (int p : {B(j), W(j)}) {
            // The absolute value is taken so that an entry read with a minus sign counts as the
            // same number.
            numbers.insert(std::abs(PiecePair::plainIndex(d, q, p)));
            numbers.insert(std::abs(PiecePair::plainIndex(d, p, q)));
          }
      // 0 marks a cell with no entry and is not one of the numbers counted.
      numbers.erase(0);
      EXPECT_EQ(numbers.size(), i == j ? 11u : 13u) << i << " " << j;
      all.insert(numbers.begin(), numbers.end());
    }
  // 1337 distinct numbers with a least of 1 and a greatest of 1337 means every number from 1 to
  // 1337 is used by some pair.
  EXPECT_EQ(all.size(), 1337u);
  EXPECT_EQ(*all.begin(), 1);
  EXPECT_EQ(*all.rbegin(), 1337);
}

TEST_F(PiecePairTest, FileAndRankNumbersLieBehindThePlainOnesForPiecesOfOneOwner) {
  struct Range {
    // A low start far above any index, so the first nonzero number found replaces it.
    int low = 1 << 20, high = 0;
  } file, rank;
  bool oppositeOwnersEmpty = true;
  for (int k = 1; k <= 9; ++k)
    for (int d = 0; d < PiecePair::RELATIONS; ++d)
      for (int q = 0; q < PiecePair::SLOTS; ++q)
        for (int p = 0; p < PiecePair::SLOTS; ++p) {
          const int f = std::abs(PiecePair::fileIndex(k, d, q, p));
          const int r = std::abs(PiecePair::rankIndex(k, d, q, p));
          // A file or rank number for pieces of different owners breaks the rule that these tables
          // only cover pieces of one owner.
          if ((q < 16) != (p < 16) && (f != 0 || r != 0)) oppositeOwnersEmpty = false;
          if (f != 0) file = {std::min(file.low, f), std::max(file.high, f)};
          if (r != 0) rank = {std::min(rank.low, r), std::max(rank.high, r)};
        }
  EXPECT_TRUE(oppositeOwnersEmpty);
  EXPECT_EQ(file.low, 1339);
  EXPECT_EQ(file.high, 6238);
  // File numbers end at 6238 and rank numbers start at 6240, so 6239 is read by neither table.
  EXPECT_EQ(rank.low, 6240);
  EXPECT_EQ(rank.high, 13295);
}

TEST_F(PiecePairTest, BothCellsOfEveryPairOfSquaresHoldTheSameEntry) {
  std::string mismatch;
  for (int x = 1; x <= 9 && mismatch.empty(); ++x)
    for (int y = 1; y <= 9; ++y)
      for (int d = 0; d < PiecePair::RELATIONS; ++d) {
        const Position p(x, y);
        // q is p moved by relation d; the same pair seen from q is relation e with the slots
        // swapped, and its file and rank numbers use p's coordinates instead of q's.
        const Position q = p + Offset::makeDirect(PiecePair::offset(d));
        if (!q.isOnBoard()) continue;
        const int e = PiecePair::inverse(d);
        for (int qs = 0; qs < PiecePair::SLOTS; ++qs)
          for (int ps = 0; ps < PiecePair::SLOTS; ++ps) {
            if (!isPieceSlot(qs) || !isPieceSlot(ps)) continue;
            const bool same = PiecePair::plainIndex(d, qs, ps) == PiecePair::plainIndex(e, ps, qs) &&
                              PiecePair::fileIndex(q.x(), d, qs, ps) == PiecePair::fileIndex(p.x(), e, ps, qs) &&
                              PiecePair::rankIndex(q.y(), d, qs, ps) == PiecePair::rankIndex(p.y(), e, ps, qs);
            // Only the first mismatch is kept, and the outer loop stops once one is found.
            if (!same && mismatch.empty())
              mismatch = std::to_string(x) + std::to_string(y) + " d " + std::to_string(d) + " slots " +
                         std::to_string(qs) + " " + std::to_string(ps);
          }
      }
  EXPECT_EQ(mismatch, "");
}

TEST_F(PiecePairTest, SetUpClearsWeightZeroAndTheOppositeOwnerNumbersOfEqualTypes) {
  Weights weights(PiecePair::DIMENSION);
  for (int i = 0; i < PiecePair::DIMENSION; ++i) weights.setValue(i, 1);
  PiecePair::setUp(weights);
  std::set<int> cleared;
  for (int i = 0; i < PiecePair::DIMENSION; ++i)
    if (weights[i] == 0) cleared.insert(i);
  // Of the all-ones weights, exactly 99 are zeroed: index 0 and, for each type and relation, the
  // number for a BLACK piece against a WHITE piece of that same type.
  EXPECT_EQ(cleared.size(), 99u);
  EXPECT_EQ(cleared.count(0), 1u);
  for (int t = PPAWN; t <= ROOK; ++t)
    for (int d = 0; d < PiecePair::RELATIONS; ++d)
      EXPECT_EQ(cleared.count(std::abs(PiecePair::plainIndex(d, B(t), W(t)))), 1u);
}

TEST_F(PiecePairTest, NothingWithoutNeighboursAndNothingForEqualTypesOfOppositeOwners) {
  const char* const cases[] = {
      // Kings alone, all else in hand.
      "4k4/9/9/9/9/9/9/9/4K4 b - 1",
      // Pieces apart from each other.
      "4k4/9/1p5s1/9/3G1b3/9/1S5P1/9/4K4 b - 1",
      // A silver of each side, side by side, diagonally, a knight's jump apart.
      "4k4/9/9/9/4sS3/9/9/9/4K4 b - 1",
      "4k4/9/9/4s4/5S3/9/9/9/4K4 b - 1",
      "4k4/9/9/3s5/9/4S4/9/9/4K4 b - 1",
      "4k4/9/9/9/3rR4/9/9/9/4K4 b - 1",
  };
  // Each case must give 0: with no neighbours no entry is read, and same-type pairs of opposite
  // owners read only weights that setUp cleared.
  for (const char* sfen : cases) EXPECT_EQ(value(positionOf(sfen)), 0) << sfen;
}

TEST_F(PiecePairTest, AMirrorImageKeepsTheValueAndTurningTheBoardNegatesIt) {
  // The initial position is its own image turned round: 0.
  EXPECT_EQ(value(NumEffectState()), 0);
  bool someValue = false;
  for (const std::string& sfen : test::harnessStarts()) {
    if (sfen == "startpos") continue;
    const NumEffectState state = positionOf(sfen);
    const int v = value(state);
    someValue |= v != 0;
    EXPECT_EQ(value(positionOf(test::mirroredSfen(sfen))), v) << sfen;
    EXPECT_EQ(value(NumEffectState(test::flipped(state))), -v) << sfen;
  }
  // Guards against a vacuous pass: the random weights must give some start a nonzero value.
  EXPECT_TRUE(someValue);
}

TEST_F(PiecePairTest, WeightsThatNoPositionReachesNeverChangeAValue) {
  // The file numbers of every cell a position can reach: the second piece on the board.
  std::set<int> reached;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      for (int d = 0; d < PiecePair::RELATIONS; ++d) {
        // File numbers are read at the x of the second square q, so only such cells with q on the
        // board count as reached.
        const Position q = Position(x, y) + Offset::makeDirect(PiecePair::offset(d));
        if (!q.isOnBoard()) continue;
        for (int qs = 0; qs < PiecePair::SLOTS; ++qs)
          for (int ps = 0; ps < PiecePair::SLOTS; ++ps)
            reached.insert(std::abs(PiecePair::fileIndex(q.x(), d, qs, ps)));
      }
  Weights changed(PiecePair::DIMENSION);
  for (int i = 0; i < PiecePair::DIMENSION; ++i) changed.setValue(i, (*weights_)[i]);
  int unreached = 0;
  for (int i = PiecePair::FILE_BASE + 1; i < PiecePair::RANK_BASE; ++i)
    if (reached.count(i) == 0) {
      // Unreached file numbers are shifted by 777 through int16; if any of them were read, some
      // value below would differ.
      changed.setValue(i, static_cast<std::int16_t>(changed[i] + 777));
      ++unreached;
    }
  EXPECT_GT(unreached, 0);
  // The weights at both bases get large values of opposite sign; the checks then show that neither
  // base is read.
  changed.setValue(PiecePair::FILE_BASE, 3000);
  changed.setValue(PiecePair::RANK_BASE, -3000);
  test::forEveryLegalMove(test::harnessStarts(), 3, 1, 12,
                          [&](const NumEffectState&, const NumEffectState& after, Move move) {
                            EXPECT_EQ(PiecePair::eval(after, changed), value(after)) << move;
                          });
}

TEST_F(PiecePairTest, TheUpdateEqualsAFreshValueForEveryLegalMove) {
  int drops = 0, neighbourCaptures = 0, promotedCaptures = 0, promotions = 0, kingMoves = 0;
  test::forEveryLegalMove(
      test::harnessStarts(), 39, 2, 40, [&](const NumEffectState& before, const NumEffectState& after, Move move) {
        // ASSERT_EQ inside the lambda returns only from this call, so the later moves are still
        // visited.
        ASSERT_EQ(PiecePair::evalWithUpdate(after, move, value(before)), value(after)) << move;
        drops += move.isDrop();
        // A drop has no capture, so from() is used only for captures; relationOf is 0 or more only
        // when the squares are neighbours.
        neighbourCaptures += move.isCapture() && PiecePair::relationOf(move.to().index() - move.from().index()) >= 0;
        promotedCaptures += move.isCapture() && isPromoted(move.capturePtype());
        promotions += move.isPromotion();
        kingMoves += move.ptype() == KING;
      });
  // Each counter must be nonzero so that drops, neighbour captures, promoted captures, promotions
  // and king moves each really go through the update.
  EXPECT_GT(drops, 0);
  EXPECT_GT(neighbourCaptures, 0);
  EXPECT_GT(promotedCaptures, 0);
  EXPECT_GT(promotions, 0);
  EXPECT_GT(kingMoves, 0);
}

}  // namespace
}  // namespace zuk::eval::ml

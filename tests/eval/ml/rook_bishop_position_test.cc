// Bishops by what stands in front of them, rooks against their own pawns and a bishop in hand
// against the centre square.
#include "eval/ml/rook_bishop_position.h"
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weight_file_format.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using state::SimpleState;
using test::positionOf;

struct RookBishopPositionTable {
  const char* name;
  int size;  // weights per lane
  std::function<void(const Weights&)> setUp;
  // The entry that weight i of a lane lands in.
  std::function<MultiInt&(int)> entry;
};

const std::vector<RookBishopPositionTable>& tablesRookBishopPosition() {
  static const std::vector<RookBishopPositionTable> all = {
      {"RookPawn", RookPawn::SIZE, RookPawn::setUp, [](int i) -> MultiInt& { return RookPawn::table[i]; }},
      {"RookPawnX", 2 * RookPawnX::SIZE, RookPawnX::setUp,
       [](int i) -> MultiInt& {
         return i < RookPawnX::SIZE ? RookPawnX::opponentKingTable[i] : RookPawnX::ownKingTable[i - RookPawnX::SIZE];
       }},
      {"BishopHead", BishopHead::SIZE, BishopHead::setUp, [](int i) -> MultiInt& { return BishopHead::table[i]; }},
      {"BishopHeadBase", 32, BishopHead::setUpBase, [](int i) -> MultiInt& { return BishopHead::baseTable[i]; }},
      {"RookPromoteDefense", RookPromoteDefense::SIZE, RookPromoteDefense::setUp,
       [](int i) -> MultiInt& { return RookPromoteDefense::table[i]; }},
      {"RookPromoteDefenseByRook", RookPromoteDefense::BY_ROOK_SIZE, RookPromoteDefense::setUpByRook,
       [](int i) -> MultiInt& { return RookPromoteDefense::byRookTable[i]; }},
      {"BishopHeadKingRelative", BishopHead::KING_RELATIVE_SIZE, BishopHead::setUpKingRelative,
       [](int i) -> MultiInt& { return BishopHead::kingRelativeTable[i]; }},
      {"BishopStandCenterPiece", BishopStandCenterPiece::SIZE, BishopStandCenterPiece::setUp,
       [](int i) -> MultiInt& { return BishopStandCenterPiece::table[i]; }},
  };
  return all;
}

// Fills every table: random (seeded per table), or all zero but for `probe`'s lane-0 weights.
void installRookBishopPosition(bool random, const std::string& probe = "", const std::vector<int>& cells = {}) {
  std::uint32_t seed = 4560;
  for (const RookBishopPositionTable& t : tablesRookBishopPosition()) {
    Weights w(3 * t.size);
    if (random)
      test::fillRandom(w, ++seed);
    else
      for (int i = 0; i < 3 * t.size; ++i) w.setValue(i, 0);
    if (t.name == probe)
      for (int cell : cells) w.setValue(cell, 1);
    t.setUp(w);
  }
}

MultiInt rookPawnOf(const NumEffectState& state) { return OpenMidEndingEval(state).rook_pawn; }
using test::allCells;

bool foldsInTheBase(const RookBishopPositionTable& t) { return std::strcmp(t.name, "BishopHeadKingRelative") == 0; }

MultiInt promoteDefenseOf(const NumEffectState& state) { return OpenMidEndingEval(state).rook_promote_defense; }
MultiInt headOf(const NumEffectState& state) { return OpenMidEndingEval(state).bishop_head; }
MultiInt centreOf(const NumEffectState& state) { return BishopStandCenterPiece::eval(state, OpenMidEndingEval(state)); }

class RookBishopPositionTest : public ::testing::Test {
 protected:
  void SetUp() override { installRookBishopPosition(true); }
  void TearDown() override { installRookBishopPosition(false); }
};

TEST(RookBishopPositionSetUp, EachWeightLandsInItsEntryAndLane) {
  for (const RookBishopPositionTable& t : tablesRookBishopPosition()) {
    Weights w(3 * t.size);
    for (int i = 0; i < 3 * t.size; ++i) w.setValue(i, static_cast<std::int16_t>(i % 30011));
    t.setUp(w);
    for (int i = 0; i < t.size; ++i) {
      MultiInt expected(i % 30011, (t.size + i) % 30011, (2 * t.size + i) % 30011);
      if (foldsInTheBase(t)) {
        // Index 0 repeats the empty index 16, index 17 the frame's index 1; each adds its base.
        const int q = i / 153 == 0 ? 16 : i / 153 == 17 ? 1 : i / 153;
        const int j = 153 * q + i % 153;
        expected = MultiInt(j % 30011, (t.size + j) % 30011, (2 * t.size + j) % 30011) + MultiInt(q, 32 + q, 64 + q);
      }
      ASSERT_EQ(t.entry(i), expected) << t.name << i;
    }
  }
  installRookBishopPosition(false);
}

// Index-coded data: integer i of block b is 100 b + i mod 100.
TEST(RookBishopPositionLoad, TheLoaderRoutesEveryBlockToItsTable) {
  test::TemporaryDirectory home;
  GeneratedDataOptions index;
  index.mode = GeneratedDataMode::Index;
  generateLearnedData(home.path(), index);
  OpenMidEndingEval::resetForTesting();
  ASSERT_TRUE(OpenMidEndingEval::load(home.file("data/test-eval.txt")));
  for (const RookBishopPositionTable& t : tablesRookBishopPosition()) {
    int position = -1;
    for (const WeightBlock& block : weightFileBlocks())
      if (std::strcmp(block.name, t.name) == 0) position = block.position;
    ASSERT_GE(position, 0) << t.name;
    if (foldsInTheBase(t)) continue;  // its set-up is checked above
    for (int i = 0; i < t.size; ++i) {
      MultiInt expected;
      for (int lane = 0; lane < 3; ++lane) expected[lane] = 100 * position + (lane * t.size + i) % 100;
      ASSERT_EQ(t.entry(i), expected) << t.name << " " << i;
    }
  }
  OpenMidEndingEval::resetForTesting();
  installRookBishopPosition(false);
}

// One-hot probes in lane 0, cells computed by hand from the fixture. Pieces a fixture leaves out go
// to WHITE's hand, so the bishop cases place the bishops they do not hold.
TEST(RookBishopPositionProbeTest, EachTermOnItsFixtures) {
  const int opponentKingHalf = RookPawnX::SIZE;  // weight offset of the own-king table in a lane
  struct Case {
    const char* name;
    const char* table;
    std::vector<int> cells;
    const char* sfen;
    int term;  // 0 RookPawn, 1 BishopStandCenterPiece, 2 BishopHead, 3 RookPromoteDefense
    int expected;
  };
  const std::vector<Case> cases = {
      // BLACK rook on 2h (rank 8), own pawn on 2g (rank 7).
      {"rook and own pawn", "RookPawn", {10 * 7 + 7}, "4k4/9/9/9/9/9/7P1/7R1/4K4 b - 1", 0, 1},
      {"rook on a file without its own pawn", "RookPawn", {10 * 7 + 0}, "4k4/9/9/9/9/9/9/7R1/4K4 b - 1", 0, 1},
      {"opponent's pawn on the file is no own pawn",
       "RookPawn",
       {10 * 7 + 0},
       "4k4/9/7p1/9/9/9/9/7R1/4K4 b - 1",
       false,
       1},
      {"promoted rook uses the promoted half",
       "RookPawn",
       {90 + 10 * 7 + 7},
       "4k4/9/9/9/9/9/7P1/7+R1/4K4 b - 1",
       false,
       1},
      // WHITE rook on 2b: its rank 8, its pawn on 2c its rank 7.
      {"WHITE rook and own pawn", "RookPawn", {10 * 7 + 7}, "4k4/7r1/7p1/9/9/9/9/9/4K4 b - 1", 0, -1},
      // BLACK rook on 2h, kings on 5a and 8i: |dx| 3 to the opponent's, 6 to its own.
      {"by the opponent king's file distance", "RookPawnX", {90 * 3 + 70}, "4k4/9/9/9/9/9/9/7R1/1K7 b - 1", 0, 1},
      {"by the own king's file distance",
       "RookPawnX",
       {opponentKingHalf + 90 * 6 + 70},
       "4k4/9/9/9/9/9/9/7R1/1K7 b - 1",
       false,
       1},
      {"rook in hand", "RookPawn", {70}, "4k4/9/9/9/9/9/9/9/4K4 b R 1", 0, 0},
      // BLACK bishop on 2h, king on 5i: empty front 2g, |dx| 3, dy -1, folded file 2.
      {"bishop with an empty undefended front", "BishopHead", {5 * 16 + 1}, "4k4/9/9/9/9/9/9/7B1/4K4 b B 1", 2, 1},
      {"empty front, king-relative cell",
       "BishopHeadKingRelative",
       {153 * 16 + 17 * 3 + 7},
       "4k4/9/9/9/9/9/9/7B1/4K4 b B 1",
       2,
       1},
      // WHITE bishop on 2b, king on 5a: empty front 2c reads the same cells, negated.
      {"WHITE bishop with an empty undefended front",
       "BishopHead",
       {5 * 16 + 1},
       "4k4/7b1/9/9/9/9/9/9/4K4 b B 1",
       2,
       -1},
      {"WHITE empty front, king-relative cell",
       "BishopHeadKingRelative",
       {153 * 16 + 17 * 3 + 7},
       "4k4/7b1/9/9/9/9/9/9/4K4 b B 1",
       2,
       -1},
      {"BLACK bishop on rank 1", "BishopHead", allCells(BishopHead::SIZE), "4k2B1/9/9/9/9/9/9/9/4K4 b B 1", 2, 0},
      {"promoted bishop", "BishopHead", allCells(BishopHead::SIZE), "4k4/9/9/9/9/9/9/7+B1/4K4 b B 1", 2, 0},
      {"front defended by its own side", "BishopHead", allCells(BishopHead::SIZE), "4k4/9/9/9/9/7G1/9/7B1/4K4 b B 1", 2,
       0},
      // BLACK rook on 2e stopped by WHITE's pawn on 2c, which only WHITE's silver on 3b defends.
      {"blocker defended once", "RookPromoteDefense", {16 * PAWN + SILVER}, "4k4/6s2/7p1/9/7R1/9/9/9/4K4 b - 1", 3, 1},
      {"blocker defended twice", "RookPromoteDefense", allCells(RookPromoteDefense::SIZE),
       "4k4/6sg1/7p1/9/7R1/9/9/9/4K4 b - 1", 3, 0},
      {"BLACK rook on rank 3", "RookPromoteDefense", allCells(RookPromoteDefense::SIZE),
       "4k4/6s2/7R1/7p1/9/9/9/9/4K4 b - 1", 3, 0},
      {"promoted rook", "RookPromoteDefense", allCells(RookPromoteDefense::SIZE), "4k4/6s2/7p1/9/7+R1/9/9/9/4K4 b - 1",
       3, 0},
      // WHITE rook on 2e stopped by BLACK's pawn on 2g, defended by BLACK's silver on 3h only.
      {"WHITE blocker defended once",
       "RookPromoteDefense",
       {16 * PAWN + SILVER},
       "4k4/9/9/9/7r1/9/7P1/6S2/4K4 b - 1",
       3,
       -1},
      {"WHITE rook on rank 7", "RookPromoteDefense", allCells(RookPromoteDefense::SIZE),
       "4k4/9/9/9/9/7P1/7r1/6S2/4K4 b - 1", 3, 0},
      // Defended by WHITE's rook on 9c from another file; BLACK's rook on 2e moves along rank 5 to
      // 3e..9e and 1e: 8 squares; with a pawn on 5e, 3e, 4e, 5e and 1e: 4.
      {"blocker defended by a rook, by the rook's mobility",
       "RookPromoteDefenseByRook",
       {9 * PAWN + 8},
       "4k4/9/r6p1/9/7R1/9/9/9/4K4 b - 1",
       3,
       1},
      {"the rook's mobility counts a capture at a line end",
       "RookPromoteDefenseByRook",
       {9 * PAWN + 4},
       "4k4/9/r6p1/9/4p2R1/9/9/9/4K4 b - 1",
       3,
       1},
      // The opponent's pawn in front: BLACK reads WHITE's pawn, WHITE reads it with owners exchanged.
      {"opponent's pawn in front",
       "BishopHead",
       {5 * (newPtypeO(WHITE, PAWN) + 16) + 1},
       "4k4/9/9/9/9/9/7p1/7B1/4K4 b B 1",
       2,
       1},
      {"WHITE: opponent's pawn in front",
       "BishopHead",
       {5 * (newPtypeO(WHITE, PAWN) + 16) + 1},
       "4k4/7b1/7P1/9/9/9/9/9/4K4 b B 1",
       2,
       -1},
      {"bishop in hand, empty centre", "BishopStandCenterPiece", {16}, "4k4/9/9/9/9/9/9/9/B3K4 b B 1", 1, 1},
      {"WHITE bishop in hand, empty centre", "BishopStandCenterPiece", {16}, "4k4/9/9/9/9/9/9/9/4K4 b b 1", 1, -1},
      {"bishop in hand, opponent's pawn on the centre",
       "BishopStandCenterPiece",
       {newPtypeO(WHITE, PAWN) + 16},
       "4k4/9/4p4/9/9/9/9/9/B3K4 b B 1",
       true,
       1},
      {"WHITE bishop in hand, BLACK pawn seen as the opponent's",
       "BishopStandCenterPiece",
       {newPtypeO(WHITE, PAWN) + 16},
       "4k4/9/9/9/9/9/4P4/9/4K4 b b 1",
       true,
       -1},
      {"no bishop in hand", "BishopStandCenterPiece", {16}, "4k4/9/9/9/9/9/9/9/B3K3B b - 1", 1, 0},
      {"no bishop in hand, a piece on the centre",
       "BishopStandCenterPiece",
       {newPtypeO(WHITE, PAWN) + 16},
       "4k4/9/4p4/9/9/9/9/9/B3K3B b - 1",
       true,
       0},
  };
  for (const Case& c : cases) {
    installRookBishopPosition(false, c.table, c.cells);
    const NumEffectState state = positionOf(c.sfen);
    const MultiInt value = c.term == 0   ? rookPawnOf(state)
                           : c.term == 1 ? centreOf(state)
                           : c.term == 2 ? headOf(state)
                                         : promoteDefenseOf(state);
    EXPECT_EQ(value[0], c.expected) << c.name;
  }
  installRookBishopPosition(false);
}

TEST_F(RookBishopPositionTest, TheHarnessPassesWithTheBlocksRandom) {
  test::HarnessOptions options;
  options.seed = 456;
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 1000);
}

TEST_F(RookBishopPositionTest, TurningTheBoardRoundNegatesTheTerms) {
  const std::vector<std::string> sfens = {
      "ln1g1g1nl/1ks2r3/1pppp1bpp/p4pp2/9/P1P1P1P2/1P1PSPNPP/1BK1G2R1/LNSG4L b - 1",
      "4k4/9/4p4/9/9/9/7P1/7+R1/1K7 b Bb 1",
      "4k4/7r1/7p1/9/9/9/4P4/9/4K4 b B 1",
      "4k4/7b1/7P1/9/9/9/1p7/1B7/4K4 b - 1",
      "4k4/9/r6p1/9/4p2R1/9/9/9/4K4 b - 1",
  };
  test::expectTurningRoundNegates(sfens, [](const NumEffectState& state) {
    return std::vector<MultiInt>{rookPawnOf(state), centreOf(state), headOf(state), promoteDefenseOf(state)};
  });
}

}  // namespace
}  // namespace zuk::eval::ml

// Golds and silvers: silvers and golds that cannot retreat or step aside, silver heads, squares
// an opponent's knight could use against a gold, golds and silvers near the king, all golds.
#include "eval/ml/golds_silvers.h"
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

using GoldsSilversTable = test::FamilyTable;

// The table list is built once and reused by every test. The first three entries fill a table per
// stage pass; the rest fill a table from one stage-major block.
const std::vector<GoldsSilversTable>& tables() {
  static const std::vector<GoldsSilversTable> all = {
      {"SilverRetreatBlocked",
       SilverRetreatBlocked::table,
       SilverRetreatBlocked::SIZE,
       SilverRetreatBlocked::setUp,
       {}},
      {"GoldRetreatBlocked", GoldRetreatBlocked::table, GoldRetreatBlocked::SIZE, GoldRetreatBlocked::setUp, {}},
      {"AllGolds", AllGolds::table, 1, AllGolds::setUp, {}},
      {"SilverHead", SilverHead::table, SilverHead::SIZE, {}, SilverHead::setUp},
      {"GoldSideBlocked", GoldSideBlocked::table, GoldSideBlocked::SIZE, {}, GoldSideBlocked::setUp},
      {"GoldKnightSquareOpen",
       GoldKnightSquareOpen::table,
       GoldKnightSquareOpen::SIZE,
       {},
       GoldKnightSquareOpen::setUp},
      {"GoldSilverNearKing", GoldSilverNearKing::table, GoldSilverNearKing::SIZE, {}, GoldSilverNearKing::setUp},
      {"GoldSilverNearKingCombination",
       GoldSilverNearKing::combination,
       GoldSilverNearKing::COMBINATION_SIZE,
       {},
       GoldSilverNearKing::setUpCombination},
  };
  return all;
}

// Every call writes all eight tables. `random` false zeroes them, except for the probe's cells,
// which are set to 1.
void install(bool random, const std::string& probe = "", const std::vector<int>& cells = {}) {
  test::installFamilyTables(tables(), 460, random, probe, cells);
}

using test::allCells;

// The four terms, each added to the recalculated sum of the evaluation.
struct Terms {
  // The other tables have no field here; the probe cases read their effect in the lane-0 total of
  // these four terms.
  MultiInt silver, gold, near, all;
};

// A fresh evaluation object is built for each position, so the terms never depend on an earlier
// update.
Terms termsOf(const NumEffectState& state) {
  const OpenMidEndingEval e(state);
  return {SilverRetreatBlocked::eval(state, e), GoldRetreatBlocked::eval(state, e), GoldSilverNearKing::eval(state, e),
          AllGolds::eval(state, e)};
}
int laneZeroSum(const Terms& t) { return t.silver[0] + t.gold[0] + t.near[0] + t.all[0]; }

class GoldsSilversTest : public ::testing::Test {
 protected:
  void SetUp() override { install(true); }
  // Zeroing on tear-down keeps the random weights from reaching tests that expect empty tables.
  void TearDown() override { install(false); }
};

TEST_F(GoldsSilversTest, SetUpsPlaceEachWeightInItsEntryAndLane) { test::expectSetUpsPlaceEachWeight(tables()); }

// Index-coded data: integer i of block b is 100 b + i mod 100.
TEST(GoldsSilversLoad, TheLoaderRoutesEveryBlockToItsTable) {
  test::expectLoaderRoutesEveryBlock(tables());
  // Index-coded values stay in the tables after the load check, so they are zeroed here.
  install(false);
}

// One-hot or all-ones probes in lane 0; the expected lane-0 sum of the four terms.
TEST(GoldsSilversProbeTest, EachTermOnItsFixtures) {
  struct Case {
    const char* name;
    const char* table;
    std::vector<int> cells;
    const char* sfen;
    Player restTo;  // who holds the pieces the board leaves out
    int expected;
  };
  const int all9 = 9;
  // The SilverHead and all-WHITE-golds cases give the leftover pieces to BLACK, so WHITE's hand
  // holds only what the SFEN lists. The expected value counts probed cells the position hits, with
  // WHITE's hits negative.
  const std::vector<Case> cases = {
      {"silver on its last rank", "SilverRetreatBlocked", allCells(all9), "k8/9/9/9/9/9/9/9/K3S4 b - 1", WHITE, 0},
      {"edge silver, other diagonal own", "SilverRetreatBlocked", allCells(all9), "k8/9/9/9/8S/7P1/9/9/K8 b - 1", WHITE,
       1},
      {"edge silver, other diagonal attacked", "SilverRetreatBlocked", allCells(all9), "k6l1/9/9/9/8S/9/9/9/K8 b - 1",
       WHITE, 1},
      {"edge silver, other diagonal free", "SilverRetreatBlocked", allCells(all9), "k8/9/9/9/8S/9/9/9/K8 b - 1", WHITE,
       0},
      {"promoted silver", "SilverRetreatBlocked", allCells(all9), "k8/9/9/9/8+S/7P1/9/9/K8 b - 1", WHITE, 0},
      {"WHITE silver blocked", "SilverRetreatBlocked", allCells(all9), "8k/9/9/1p7/s8/9/9/9/K8 b - 1", WHITE, -1},
      {"head open: no opponent pawn on the file, none in hand", "SilverHead", allCells(SilverHead::SIZE),
       "k8/9/9/9/4S4/9/9/9/K8 b - 1", BLACK, 1},
      {"opponent pawn on the file, not reaching the head", "SilverHead", allCells(SilverHead::SIZE),
       "k8/4p4/9/9/4S4/9/9/9/K8 b - 1", BLACK, 0},
      {"opponent pawn attacking the head", "SilverHead", allCells(SilverHead::SIZE), "k8/9/4p4/9/4S4/9/9/9/K8 b - 1",
       BLACK, 1},
      {"head occupied", "SilverHead", allCells(SilverHead::SIZE), "k8/9/9/4P4/4S4/9/9/9/K8 b - 1", BLACK, 0},
      {"gold on its last rank", "GoldRetreatBlocked", allCells(all9), "k8/9/9/9/9/9/9/9/K3G4 b - 1", WHITE, 0},
      {"gold with its own piece behind", "GoldRetreatBlocked", allCells(all9), "k8/9/9/9/4G4/4P4/9/9/K8 b - 1", WHITE,
       1},
      {"gold on file 1, other side own", "GoldSideBlocked", allCells(GoldSideBlocked::SIZE),
       "k8/9/9/9/7PG/9/9/9/K8 b - 1", WHITE, 2},
      {"gold on file 1, other side free", "GoldSideBlocked", allCells(GoldSideBlocked::SIZE),
       "k8/9/9/9/8G/9/9/9/K8 b - 1", WHITE, 0},
      {"knight squares open", "GoldKnightSquareOpen", allCells(GoldKnightSquareOpen::SIZE),
       "k8/9/9/9/4G4/9/9/9/K8 b - 1", WHITE, 1},
      {"knight squares held by the owner", "GoldKnightSquareOpen", allCells(GoldKnightSquareOpen::SIZE),
       "k8/9/4R4/9/4G4/9/9/9/K8 b - 1", WHITE, 0},
      {"BLACK owns all golds", "AllGolds", {0}, "k8/9/9/9/9/9/9/9/K8 b 4G 1", WHITE, 1},
      {"WHITE owns all golds", "AllGolds", {0}, "k8/9/9/9/9/9/9/9/K8 b 4g 1", BLACK, -1},
      {"golds split", "AllGolds", {0}, "k8/9/9/9/9/9/9/9/K8 b 2G 1", WHITE, 0},
      // BLACK's king on 5i (R 9, f 5) with no gold or silver near: the combination cell M = 0.
      {"no gold or silver near the king",
       "GoldSilverNearKingCombination",
       {9 * 5 + 5},
       "k8/9/9/9/9/9/9/9/4K4 b - 1",
       WHITE,
       1},
      // BLACK's king on 5e (R 5, f 5): six pieces next to it read as five.
      {"six near pieces read as five",
       "GoldSilverNearKingCombination",
       {5 * 45 + 5 * 5 + 5},
       "k8/9/9/3GSG3/3SKG3/4G4/9/9/9 b - 1",
       WHITE,
       1},
      {"five near pieces",
       "GoldSilverNearKingCombination",
       {5 * 45 + 5 * 5 + 5},
       "k8/9/9/3GSG3/3SKG3/9/9/9/9 b - 1",
       WHITE,
       1},
      {"four near pieces",
       "GoldSilverNearKingCombination",
       {5 * 45 + 5 * 5 + 5},
       "k8/9/9/3GSG3/3SK4/9/9/9/9 b - 1",
       WHITE,
       0},
  };
  for (const Case& c : cases) {
    // Each case reinstalls all tables, so only its own probe cells are 1 and earlier probes are
    // gone.
    install(false, c.table, c.cells);
    EXPECT_EQ(laneZeroSum(termsOf(positionOf(c.sfen, c.restTo))), c.expected) << c.name;
  }
  // The last case's probe cells are cleared so they do not reach later tests.
  install(false);
}

TEST_F(GoldsSilversTest, TheHarnessPassesWithTheBlocksRandom) {
  test::HarnessOptions options;
  options.seed = 46;
  // Random weights from the fixture's SetUp are in place; the returned count must exceed 1000.
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 1000);
}

TEST_F(GoldsSilversTest, TurningTheBoardRoundNegatesTheTerms) {
  const std::vector<std::string> sfens = {
      "ln1g1g1nl/1ks2r3/1pppp1bpp/p4pp2/9/P1P1P1P2/1P1PSPNPP/1BK1G2R1/LNSG4L b - 1",
      "k8/9/9/3GSG3/3SKG3/4G4/9/9/9 b - 1",
      "k6l1/9/9/9/8S/7P1/4g4/9/K8 b - 1",
  };
  // The terms are listed in a fixed order, so the original and turned lists compare term by term.
  test::expectTurningRoundNegates(sfens, [](const NumEffectState& state) {
    const Terms t = termsOf(state);
    return std::vector<MultiInt>{t.silver, t.gold, t.near, t.all};
  });
}

}  // namespace
}  // namespace zuk::eval::ml

// Knights and lances: blocked knights, knight heads, kings open to a knight check, and the piece
// ending each lance's line.
#include "eval/ml/knights_lances.h"
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weight_file_format.h"
#include "record/usi.h"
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

using KnightsLancesTable = test::FamilyTable;

// A function-local static, so every test reads the same rows. KnightCheck's table is given one
// entry and its tableY nine. The KnightBlocked and KnightCheck rows fill the fourth field and
// leave the fifth empty; the other four rows do the reverse.
const std::vector<KnightsLancesTable>& tablesKnightsLances() {
  static const std::vector<KnightsLancesTable> all = {
      {"KnightBlocked", KnightBlocked::table, KnightBlocked::SIZE, KnightBlocked::setUp, {}},
      {"KnightCheck", KnightCheck::table, 1, KnightCheck::setUp, {}},
      {"KnightCheckY", KnightCheck::tableY, 9, {}, KnightCheck::setUpY},
      {"KnightHead", KnightHead::table, KnightHead::SIZE, {}, KnightHead::setUp},
      {"KnightHeadPtype", KnightHead::tablePtype, KnightHead::PTYPE_ENTRIES, {}, KnightHead::setUpPtype},
      {"LanceEffectPiece", LanceEffectPiece::table, LanceEffectPiece::SIZE, {}, LanceEffectPiece::setUp},
  };
  return all;
}

// Tests call it with random false and no probe to leave the tables settled at their end, and with
// a table name and cells to place lane-0 probes for one case.
void installKnightsLances(bool random, const std::string& probe = "", const std::vector<int>& cells = {}) {
  test::installFamilyTables(tablesKnightsLances(), 450, random, probe, cells);
}

using test::allCells;

// Gathers the four incrementally kept terms, so that one defaulted == compares all of them, member
// by member.
struct KnightsLancesTerms {
  MultiInt blocked, head, check, lance;
  bool operator==(const KnightsLancesTerms&) const = default;
};

// Reads the terms as the evaluation object holds them, whether it was built fresh or updated move
// by move.
KnightsLancesTerms termsOfKnightsLances(const OpenMidEndingEval& e) {
  return {e.knight_blocked, e.knight_head, e.knight_check, e.lance_effect_piece};
}
// Always builds a fresh evaluation, so its result is the reference against which updated terms are
// compared.
KnightsLancesTerms termsOfKnightsLances(const NumEffectState& state) {
  return termsOfKnightsLances(OpenMidEndingEval(state));
}
// Only lane 0 is summed, since the probes put their weights only there. A case's expected value is
// then the signed count of probed cells that the position hits. For example, the BLACK lance on 1i
// whose line runs to the edge hits cells 153 and 5049 and gives 2.
int laneZeroSumKnightsLances(const KnightsLancesTerms& t) { return t.blocked[0] + t.head[0] + t.check[0] + t.lance[0]; }

// Each test of this fixture starts with random tables and leaves them reinstalled without
// randomness, so tests that expect other values can run after it in any order.
class KnightsLancesTest : public ::testing::Test {
 protected:
  void SetUp() override { installKnightsLances(true); }
  void TearDown() override { installKnightsLances(false); }
};

TEST_F(KnightsLancesTest, SetUpsPlaceEachWeightInItsEntryAndLane) {
  test::expectSetUpsPlaceEachWeight(tablesKnightsLances());
}

// Index-coded data: integer i of block b is 100 b + i mod 100.
TEST(KnightsLancesLoad, TheLoaderRoutesEveryBlockToItsTable) {
  // This is a plain TEST, not the fixture, so the tables are reinstalled without randomness by
  // hand on the next line.
  test::expectLoaderRoutesEveryBlock(tablesKnightsLances());
  installKnightsLances(false);
}

// One-hot or all-ones probes in lane 0; the expected lane-0 sum of the four terms.
TEST(KnightsLancesProbeTest, EachTermOnItsFixtures) {
  // The PtypeO index, shifted by 16, selects a block of 153 cells. Within a block there are 17
  // cells per file of distance, and the rank difference is shifted by 8 to stay non-negative, so
  // -2 gives 6. The WHITE case below reads the same cell for a BLACK pawn and expects -1.
  const int pawnEnd = (newPtypeO(WHITE, PAWN) + 16) * 153 + 4 * 17 + (-2 + 8);  // 4 files, 2 ranks beyond
  // cells are the lane-0 cells of the named table that are set to 1. expected is the lane-0 sum of
  // all four terms on the position.
  struct Case {
    const char* name;
    const char* table;
    std::vector<int> cells;
    const char* sfen;
    int expected;
  };
  const std::vector<Case> cases = {
      {"edge knight, other jump square own", "KnightBlocked", allCells(9), "k8/9/9/9/7P1/9/8N/9/K8 b - 1", 1},
      {"edge knight, other jump square empty", "KnightBlocked", allCells(9), "k8/9/9/9/9/9/8N/9/K8 b - 1", 0},
      {"edge knight, other jump square the opponent's", "KnightBlocked", allCells(9), "k8/9/9/9/7p1/9/8N/9/K8 b - 1",
       0},
      {"promoted knight", "KnightBlocked", allCells(9), "k8/9/9/9/7P1/9/8+N/9/K8 b - 1", 0},
      {"WHITE edge knight", "KnightBlocked", allCells(9), "8k/9/n8/9/1p7/9/9/9/K8 b - 1", -1},
      {"head free for a pawn drop", "KnightHead", allCells(9), "k8/9/9/9/9/9/4N4/9/K8 b P 1", 1},
      {"head attacked more by the opponent", "KnightHead", allCells(9), "k8/9/9/9/4g4/9/4N4/9/K8 b P 1", 0},
      {"no pawn in hand", "KnightHead", allCells(9), "k8/9/9/9/9/9/4N4/9/K8 b - 1", 0},
      {"own pawn on the file", "KnightHead", allCells(9), "k8/9/9/4P4/9/9/4N4/9/K8 b P 1", 0},
      {"opponent's silver on the head, opponent holds a pawn",
       "KnightHeadPtype",
       {SILVER * 9 + 6},
       "k8/9/9/9/9/4s4/4N4/9/K8 b - 1",
       1},
      {"promoted knight's head", "KnightHead", allCells(9), "k8/9/9/9/9/9/4+N4/9/K8 b P 1", 0},
      // BLACK's king on 5i: 6g defended by the gold, 4g holds BLACK's pawn which WHITE's knight on
      // 5e attacks and BLACK does not defend.
      {"own piece on an undefended check square", "KnightCheck", {0}, "k8/9/9/9/4n4/9/5P3/2G6/4K4 b - 1", 1},
      {"both check squares defended", "KnightCheck", {0}, "k8/9/9/9/4n4/9/5P3/2G2S3/4K4 b - 1", 0},
      {"empty check square, knight in hand", "KnightCheck", {0}, "k8/9/9/9/9/9/9/9/4K4 b - 1", 1},
      {"by the king's rank", "KnightCheckY", allCells(9), "k8/9/9/9/9/9/9/9/4K4 b - 1", 1},
      {"lance line to the edge", "LanceEffectPiece", {153, 5049}, "k8/9/9/9/9/9/9/9/K7L b - 1", 2},
      {"lance line to the edge, kings elsewhere", "LanceEffectPiece", {153, 5049}, "9/9/9/9/4k4/9/9/4K4/8L b - 1", 2},
      {"WHITE lance line to the edge", "LanceEffectPiece", {153, 5049}, "l8/9/9/9/9/9/9/9/4K3k b - 1", -2},
      {"promoted lance", "LanceEffectPiece", {153, 5049}, "k8/9/9/9/9/9/9/9/K7+L b - 1", 0},
      {"lance line ends at a pawn", "LanceEffectPiece", {pawnEnd}, "4k4/9/8p/9/9/9/9/9/K7L b - 1", 1},
      {"WHITE lance line ends at a pawn", "LanceEffectPiece", {pawnEnd}, "l7k/9/9/9/9/9/P8/9/4K4 b - 1", -1},
  };
  // Each case installs only its own table's cells before the position is evaluated, and the name
  // is printed on failure.
  for (const Case& c : cases) {
    installKnightsLances(false, c.table, c.cells);
    EXPECT_EQ(laneZeroSumKnightsLances(termsOfKnightsLances(positionOf(c.sfen))), c.expected) << c.name;
  }
  installKnightsLances(false);
}

// Every legal move along seeded games: the four terms updated equal a fresh construction.
TEST_F(KnightsLancesTest, EveryLegalMoveUpdatesLikeAFreshConstruction) {
  // The third start crowds knights and lances and gives both sides a pawn in hand, so drops and
  // knight jumps come up early.
  const std::vector<std::string> starts = {
      "startpos",
      "ln1g1g1nl/1ks2r3/1pppp1bpp/p4pp2/9/P1P1P1P2/1P1PSPNPP/1BK1G2R1/LNSG4L b - 1",
      "l3k3l/9/1n2n4/9/4N4/9/2N6/9/L3K3L b Pp 1",
  };
  int checked = 0;
  // Keeps only the first failing move, in USI, so the message names a move that can be replayed.
  std::string failure;
  test::forEveryLegalMove(starts, 45, 2, 60, [&](const NumEffectState& before, const NumEffectState& after, Move move) {
    ++checked;
    // Compares the terms updated from `before` with those of a fresh construction of `after`. Once
    // a failure is recorded, later moves are counted but no longer compared.
    if (failure.empty() && !(termsOfKnightsLances(test::updatedAfter(before, move)) == termsOfKnightsLances(after)))
      failure = record::usi::moveToStr(move);
  });
  EXPECT_EQ(failure, "");
  // Guards against a walk too short to mean anything, for example if the starts stopped parsing.
  EXPECT_GT(checked, 1000);
}

// A quiet move of another piece onto (or off) a knight's last free jump square changes the knight's
// blockage although the knight itself stands still: the updated term must follow a fresh
// construction, with one-hot weights (the value flips) and with random weights.
TEST(KnightBlockedQuietMoveTest, AnotherPieceOnTheLastFreeJumpSquare) {
  struct Case {
    const char* name;
    const char* sfen;
    const char* move;
    // before and after are lane-0 values with every KnightBlocked cell set to 1, so they are 0 or
    // ±1 for one knight.
    int before, after;  // lane 0, every KnightBlocked cell one
  };
  const std::vector<Case> cases = {
      {"edge knight, own pawn steps onto its jump square", "k8/9/9/9/9/7P1/8N/9/K8 b - 1", "2f2e", 0, 1},
      {"knight with one own jump square, gold fills the other", "k8/9/9/9/3S5/5G3/4N4/9/K8 b - 1", "4f4e", 0, 1},
      {"WHITE edge knight, own pawn steps onto its jump square", "4k4/9/n8/1p7/9/9/9/9/K8 w - 1", "8d8e", 0, -1},
      {"own pawn leaves the edge knight's jump square", "k8/9/9/9/7P1/9/8N/9/K8 b - 1", "2e2d", 1, 0},
  };
  // The one-hot pass proves that the move really flips the knight's blockage. The random pass
  // checks that the update agrees when the weights differ cell by cell.
  for (bool random : {false, true}) {
    if (random)
      installKnightsLances(true);
    else
      installKnightsLances(false, "KnightBlocked", allCells(KnightBlocked::SIZE));
    for (const Case& c : cases) {
      NumEffectState after = positionOf(c.sfen);
      // The fresh reference is built by making the move on a copy and constructing anew. The
      // updated value comes from test::updatedAfter on the same SFEN and move.
      after.makeMove(record::usi::strToMove(c.move, after));
      const MultiInt fresh = OpenMidEndingEval(after).knight_blocked;
      EXPECT_EQ(test::updatedAfter(c.sfen, c.move).knight_blocked, fresh) << c.name << (random ? " (random)" : "");
      // With random weights the exact value is unknown, so only the equality with the fresh
      // construction is checked.
      if (random) continue;
      // Checking `before` as well shows that the case does change the term; a case with 0 before
      // and 0 after would test nothing.
      EXPECT_EQ(OpenMidEndingEval(positionOf(c.sfen)).knight_blocked[0], c.before) << c.name;
      EXPECT_EQ(fresh[0], c.after) << c.name;
    }
  }
  installKnightsLances(false);
}

// Runs the shared update harness with these random tables and seed 45, and requires that more than
// 1000 updates were compared.
TEST_F(KnightsLancesTest, TheHarnessPassesWithTheBlocksRandom) {
  test::HarnessOptions options;
  options.seed = 45;
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 1000);
}

// Each term must be the exact negation on the position turned round. The third SFEN is the
// KnightCheck fixture, so that the check term is non-trivial there.
TEST_F(KnightsLancesTest, TurningTheBoardRoundNegatesTheTerms) {
  const std::vector<std::string> sfens = {
      "ln1g1g1nl/1ks2r3/1pppp1bpp/p4pp2/9/P1P1P1P2/1P1PSPNPP/1BK1G2R1/LNSG4L b - 1",
      "l3k3l/9/1n2n4/9/4N4/9/2N6/9/L3K3L b Pp 1",
      "k8/9/9/9/4n4/9/5P3/2G6/4K4 b - 1",
  };
  test::expectTurningRoundNegates(sfens, [](const NumEffectState& state) {
    const KnightsLancesTerms t = termsOfKnightsLances(state);
    return std::vector<MultiInt>{t.blocked, t.head, t.check, t.lance};
  });
}

}  // namespace
}  // namespace zuk::eval::ml

// Rooks and bishops in relation to each other and to the kings: opposing rooks or bishops facing
// each other across one piece, the ranks of both rooks, bishops on a diagonal through the
// opponent's king, rook-bishop pairs by their offsets from each king, one player owning all four.
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/major_pieces_and_kings.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using state::SimpleState;
using test::allCells;
using test::positionOf;

using MajorPiecesTable = test::FamilyTable;

// The tablesMajorPieces whose set-ups copy the weights as they come.
const std::vector<MajorPiecesTable>& plainTables() {
  static const std::vector<MajorPiecesTable> all = {
      {"RookFacingRook", RookFacingRook::table, RookFacingRook::SIZE, {}, RookFacingRook::setUp},
      {"BishopFacingBishop", BishopFacingBishop::table, BishopFacingBishop::SIZE, {}, BishopFacingBishop::setUp},
      {"BishopAndKingOwn", BishopAndKing::ownTable, BishopAndKing::SIZE, {}, BishopAndKing::setUpOwn},
      {"BishopAndKingOpponent", BishopAndKing::opponentTable, BishopAndKing::SIZE, {}, BishopAndKing::setUpOpponent},
      {"BishopAndKingAll", BishopAndKing::allTable, BishopAndKing::SIZE, {}, BishopAndKing::setUpAll},
      {"RookBishopKingRelative",
       RookBishopKingRelative::table,
       RookBishopKingRelative::SIZE,
       {},
       RookBishopKingRelative::setUp},
      {"AllMajors", AllMajors::table, 1, AllMajors::setUp, {}},
  };
  return all;
}

const std::vector<MajorPiecesTable>& tablesMajorPieces() {
  static const std::vector<MajorPiecesTable> all = [] {
    std::vector<MajorPiecesTable> t = plainTables();
    t.push_back({"RookPairRank", RookPairRank::table, RookPairRank::SIZE, {}, RookPairRank::setUp});
    return t;
  }();
  return all;
}

void installMajorPieces(bool random, const std::string& probe = "", const std::vector<int>& cells = {}) {
  test::installFamilyTables(tablesMajorPieces(), 470, random, probe, cells);
}

// Each term as the evaluation object keeps it or adds it to its recalculated sum.
enum class Term { RookFacing, BishopFacing, PairRank, BishopKing, FromBlackKing, FromWhiteKing, AllOfThem };

MultiInt termOf(Term term, const NumEffectState& state) {
  const OpenMidEndingEval e(state);
  switch (term) {
    case Term::RookFacing: return RookFacingRook::eval(state, e);
    case Term::BishopFacing: return BishopFacingBishop::eval(state, e);
    case Term::PairRank: return RookPairRank::eval(state, e);
    case Term::BishopKing: return e.bishop_and_king;
    case Term::FromBlackKing: return e.rook_bishop_king_relative[playerToIndex(BLACK)];
    case Term::FromWhiteKing: return e.rook_bishop_king_relative[playerToIndex(WHITE)];
    case Term::AllOfThem: return AllMajors::eval(state, e);
  }
  return {};
}

constexpr int pairRankCell(int group, int u, int v) { return 100 * group + 10 * u + v; }

// |dx| and dy + 8 of the rook, then of the bishop, in the pair class c.
constexpr int kingRelativeCell(int c, int rookDx, int rookDy, int bishopDx, int bishopDy) {
  return 23409 * c + 2601 * rookDx + 153 * (rookDy + 8) + 17 * bishopDx + bishopDy + 8;
}

class MajorPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override { installMajorPieces(true); }
  void TearDown() override { installMajorPieces(false); }
};

TEST_F(MajorPiecesTest, SetUpsPlaceEachWeightInItsEntryAndLane) { test::expectSetUpsPlaceEachWeight(plainTables()); }

// Index-coded data: integer i of block b is 100 b + i mod 100.
TEST(MajorPiecesLoad, TheLoaderRoutesEveryBlockToItsTable) {
  test::expectLoaderRoutesEveryBlock(plainTables());
  // The rank pairs arrive through their symmetric fill: a cell of the half kept as read.
  test::TemporaryDirectory home;
  GeneratedDataOptions index;
  index.mode = GeneratedDataMode::Index;
  generateLearnedData(home.path(), index);
  OpenMidEndingEval::resetForTesting();
  ASSERT_TRUE(OpenMidEndingEval::load(home.file("data/test-eval.txt")));
  const int position = test::blockNamed("RookPairRank").position;
  const int kept = pairRankCell(4, 9, 3);
  EXPECT_EQ(RookPairRank::table[kept], MultiInt(100 * position + kept % 100, 100 * position + (800 + kept) % 100,
                                                100 * position + (1600 + kept) % 100));
  OpenMidEndingEval::resetForTesting();
  installMajorPieces(false);
}

// Distinct weights per cell and lane; the expected cells follow the fill's rules, read off by hand.
TEST(RookPairRankSetUp, FillsTheTableSymmetrically) {
  Weights w(3 * RookPairRank::SIZE);
  for (int i = 0; i < 3 * RookPairRank::SIZE; ++i) w.setValue(i, static_cast<std::int16_t>(i + 1));
  RookPairRank::setUp(w);
  const auto weight = [](int cell) { return MultiInt(cell + 1, 801 + cell, 1601 + cell); };
  struct Case {
    const char* name;
    int cell;
    MultiInt expected;
  };
  const std::vector<Case> cases = {
      {"one owner, higher rank first", pairRankCell(4, 7, 3), weight(pairRankCell(4, 7, 3))},
      {"one owner, lower rank first reads the other order", pairRankCell(4, 3, 7), weight(pairRankCell(4, 7, 3))},
      {"one owner, promoted rook first, other order and group", pairRankCell(6, 3, 7), weight(pairRankCell(5, 7, 3))},
      {"one owner, tie with the unpromoted rook first", pairRankCell(5, 2, 2), weight(pairRankCell(5, 2, 2))},
      {"one owner, tie with the promoted rook first", pairRankCell(6, 2, 2), weight(pairRankCell(5, 2, 2))},
      {"both in one hand", pairRankCell(4, 0, 0), weight(pairRankCell(4, 0, 0))},
      {"opposing, BLACK's rook in hand", pairRankCell(2, 3, 0), weight(pairRankCell(2, 3, 0))},
      {"opposing, ranks summing over 10", pairRankCell(1, 3, 8), weight(pairRankCell(1, 3, 8))},
      {"opposing, ranks summing to 10, BLACK's promoted", pairRankCell(1, 2, 8), weight(pairRankCell(1, 2, 8))},
      {"opposing, seen from the other side", pairRankCell(1, 3, 4), MultiInt() - weight(pairRankCell(2, 6, 7))},
      {"opposing, WHITE's rook in hand", pairRankCell(0, 0, 4), MultiInt() - weight(pairRankCell(0, 6, 0))},
      {"opposing, summing to 10, WHITE's promoted", pairRankCell(2, 2, 8), MultiInt() - weight(pairRankCell(1, 2, 8))},
      {"opposing, summing to 10, neither promoted", pairRankCell(0, 2, 8), MultiInt() - weight(pairRankCell(0, 2, 8))},
  };
  for (const Case& c : cases) EXPECT_EQ(RookPairRank::table[c.cell], c.expected) << c.name;
  // The one-owner groups are symmetric in the two rooks throughout.
  for (int a = 0; a < 2; ++a)
    for (int b = 0; b < 2; ++b)
      for (int u = 0; u < 10; ++u)
        for (int v = 0; v < 10; ++v)
          ASSERT_EQ(RookPairRank::table[pairRankCell(4 + 2 * a + b, u, v)],
                    RookPairRank::table[pairRankCell(4 + 2 * b + a, v, u)])
              << a << b << u << v;
  installMajorPieces(false);
}

// One-hot or all-ones probes in lane 0, cells computed by hand from the fixture. Pieces the board
// leaves out go to WHITE's hand.
TEST(MajorPiecesProbeTest, EachTermOnItsFixtures) {
  const int pawnBetweenOnAFile = 64 + PAWN;
  struct Case {
    const char* name;
    const char* table;
    std::vector<int> cells;
    const char* sfen;
    Term term;
    int expected;
  };
  const std::vector<Case> cases = {
      // Rooks on 2b (WHITE) and 2h (BLACK).
      {"rooks with nothing between", "RookFacingRook", allCells(RookFacingRook::SIZE),
       "4k4/7r1/9/9/9/9/9/7R1/4K4 b - 1", Term::RookFacing, 0},
      {"WHITE's pawn between",
       "RookFacingRook",
       {pawnBetweenOnAFile},
       "4k4/7r1/9/9/7p1/9/9/7R1/4K4 b - 1",
       Term::RookFacing,
       -1},
      {"BLACK's pawn between",
       "RookFacingRook",
       {pawnBetweenOnAFile},
       "4k4/7r1/9/9/7P1/9/9/7R1/4K4 b - 1",
       Term::RookFacing,
       1},
      {"two pieces between", "RookFacingRook", allCells(RookFacingRook::SIZE), "4k4/7r1/9/7p1/7P1/9/9/7R1/4K4 b - 1",
       Term::RookFacing, 0},
      {"a dragon facing a rook uses the same cells",
       "RookFacingRook",
       {pawnBetweenOnAFile},
       "4k4/7+r1/9/9/7p1/9/9/7R1/4K4 b - 1",
       Term::RookFacing,
       -1},
      // Rank 5: BLACK's rook on 8e defended by its gold on 8f, WHITE's on 2e by its gold on 2d,
      // BLACK's silver between.
      {"on a rank, both defended",
       "RookFacingRook",
       {32 + 16 + SILVER},
       "4k4/9/9/7g1/1R2S2r1/1G7/9/9/4K4 b - 1",
       Term::RookFacing,
       1},
      {"on a rank, only the middle piece owner's rook defended",
       "RookFacingRook",
       {16 + SILVER},
       "4k4/9/9/9/1R2S2r1/1G7/9/9/4K4 b - 1",
       Term::RookFacing,
       1},
      // Bishops on 8h (BLACK) and 2b (WHITE).
      {"WHITE's pawn between bishops",
       "BishopFacingBishop",
       {PAWN},
       "4k4/7b1/9/9/4p4/9/9/1B7/4K4 b - 1",
       Term::BishopFacing,
       -1},
      {"bishops with nothing between", "BishopFacingBishop", allCells(BishopFacingBishop::SIZE),
       "4k4/7b1/9/9/9/9/9/1B7/4K4 b - 1", Term::BishopFacing, 0},
      {"bishops of one owner", "BishopFacingBishop", allCells(BishopFacingBishop::SIZE),
       "4k4/7B1/9/9/4p4/9/9/1B7/4K4 b - 1", Term::BishopFacing, 0},
      // Rook ranks: u the first rook's, v the second's (WHITE's first when opposing).
      {"both rooks in BLACK's hand",
       "RookPairRank",
       {pairRankCell(4, 0, 0)},
       "4k4/9/9/9/9/9/9/9/4K4 b 2R 1",
       Term::PairRank,
       1},
      {"both rooks in WHITE's hand",
       "RookPairRank",
       {pairRankCell(4, 0, 0)},
       "4k4/9/9/9/9/9/9/9/4K4 b 2r 1",
       Term::PairRank,
       -1},
      {"BLACK's rook in hand, WHITE's on rank 3",
       "RookPairRank",
       {pairRankCell(0, 3, 0)},
       "4k4/9/6r2/9/9/9/9/9/4K4 b R 1",
       Term::PairRank,
       1},
      {"BLACK's rook in hand, WHITE's dragon on rank 3",
       "RookPairRank",
       {pairRankCell(2, 3, 0)},
       "4k4/9/6+r2/9/9/9/9/9/4K4 b R 1",
       Term::PairRank,
       1},
      {"BLACK's rooks on ranks 8 and 3",
       "RookPairRank",
       {pairRankCell(4, 8, 3)},
       "4k4/9/1R7/9/9/9/9/7R1/4K4 b - 1",
       Term::PairRank,
       1},
      {"the weight of the other order is never read",
       "RookPairRank",
       {pairRankCell(4, 3, 8)},
       "4k4/9/1R7/9/9/9/9/7R1/4K4 b - 1",
       Term::PairRank,
       0},
      {"BLACK's rook on rank 8, dragon on rank 3",
       "RookPairRank",
       {pairRankCell(5, 8, 3)},
       "4k4/9/1+R7/9/9/9/9/7R1/4K4 b - 1",
       Term::PairRank,
       1},
      {"BLACK's rook and dragon on one rank",
       "RookPairRank",
       {pairRankCell(5, 5, 5)},
       "4k4/9/9/9/1+R5R1/9/9/9/4K4 b - 1",
       Term::PairRank,
       1},
      {"WHITE's rooks on ranks 2 and 7 read as BLACK's on 8 and 3",
       "RookPairRank",
       {pairRankCell(4, 8, 3)},
       "4k4/7r1/9/9/9/9/1r7/9/4K4 b - 1",
       Term::PairRank,
       -1},
      {"WHITE's rook on rank 3, BLACK's on rank 8",
       "RookPairRank",
       {pairRankCell(0, 3, 8)},
       "4k4/9/7r1/9/9/9/9/7R1/4K4 b - 1",
       Term::PairRank,
       1},
      {"the same seen from the other side",
       "RookPairRank",
       {pairRankCell(0, 3, 8)},
       "4k4/7r1/9/9/9/9/7R1/9/4K4 b - 1",
       Term::PairRank,
       -1},
      // BLACK's bishop on 9e and WHITE's king on 5a share the diagonal 8d 7c 6b.
      {"own and opponent's pieces between: own",
       "BishopAndKingOwn",
       {1},
       "4k4/9/2p6/1P7/B8/9/9/9/4K4 w - 1",
       Term::BishopKing,
       1},
      {"own and opponent's pieces between: opponent's",
       "BishopAndKingOpponent",
       {1},
       "4k4/9/2p6/1P7/B8/9/9/9/4K4 w - 1",
       Term::BishopKing,
       1},
      {"own and opponent's pieces between: all",
       "BishopAndKingAll",
       {2},
       "4k4/9/2p6/1P7/B8/9/9/9/4K4 w - 1",
       Term::BishopKing,
       1},
      {"a horse counts too", "BishopAndKingAll", {2}, "4k4/9/2p6/1P7/+B8/9/9/9/4K4 w - 1", Term::BishopKing, 1},
      {"nothing between", "BishopAndKingAll", {0}, "4k4/9/9/9/B8/9/9/9/4K4 w - 1", Term::BishopKing, 1},
      {"no common diagonal: own",
       "BishopAndKingOwn",
       {BishopAndKing::NO_DIAGONAL},
       "4k4/9/9/9/9/9/9/7B1/4K4 b - 1",
       Term::BishopKing,
       1},
      {"no common diagonal: opponent's",
       "BishopAndKingOpponent",
       {BishopAndKing::NO_DIAGONAL},
       "4k4/9/9/9/9/9/9/7B1/4K4 b - 1",
       Term::BishopKing,
       1},
      {"no common diagonal: all",
       "BishopAndKingAll",
       {BishopAndKing::NO_DIAGONAL},
       "4k4/9/9/9/9/9/9/7B1/4K4 b - 1",
       Term::BishopKing,
       1},
      // WHITE's bishop on 1e, BLACK's king on 5i, BLACK's gold on 3g between.
      {"WHITE's bishop, the opponent's gold between",
       "BishopAndKingOpponent",
       {1},
       "4k4/9/9/9/8b/9/6G2/9/4K4 b - 1",
       Term::BishopKing,
       -1},
      // BLACK's rook on 2h and bishop on 8h; kings on 5i and 5a.
      {"BLACK's pair from BLACK's king",
       "RookBishopKingRelative",
       {kingRelativeCell(3, 3, -1, 3, -1)},
       "4k4/9/9/9/9/9/9/1B5R1/4K4 b - 1",
       Term::FromBlackKing,
       1},
      {"BLACK's pair from WHITE's king",
       "RookBishopKingRelative",
       {kingRelativeCell(0, 3, -7, 3, -7)},
       "4k4/9/9/9/9/9/9/1B5R1/4K4 b - 1",
       Term::FromWhiteKing,
       1},
      // WHITE's dragon on 2b, BLACK's horse on 5e.
      {"promoted pair of both owners",
       "RookBishopKingRelative",
       {kingRelativeCell(8 + 4 + 1, 3, -7, 0, -4)},
       "4k4/7+r1/9/9/4+B4/9/9/9/4K4 b - 1",
       Term::FromBlackKing,
       1},
      {"pieces in hand make no pair", "RookBishopKingRelative", allCells(RookBishopKingRelative::CLASS_SIZE * 16),
       "4k4/9/9/9/9/9/9/7R1/4K4 b - 1", Term::FromBlackKing, 0},
      {"BLACK owns all four, two in hand", "AllMajors", {0}, "4k4/9/9/9/9/9/9/1B5R1/4K4 b RB 1", Term::AllOfThem, 1},
      {"WHITE owns all four, two in hand", "AllMajors", {0}, "4k4/1r5b1/9/9/9/9/9/9/4K4 b rb 1", Term::AllOfThem, -1},
      {"split", "AllMajors", {0}, "4k4/9/9/9/9/9/9/1B5R1/4K4 b R 1", Term::AllOfThem, 0},
  };
  for (const Case& c : cases) {
    installMajorPieces(false, c.table, c.cells);
    EXPECT_EQ(termOf(c.term, positionOf(c.sfen))[0], c.expected) << c.name;
  }
  installMajorPieces(false);
}

// The kept entries are recomputed only when the move can change them: the update must leave a
// doctored entry alone exactly when neither a major piece nor that entry's king moved.
TEST_F(MajorPiecesTest, KingRelativeEntriesAreRecomputedOnlyWhenTheirPiecesMove) {
  const char* blackToMove = "4k4/1r5b1/9/9/2p6/4P4/9/1B5R1/4K4 b - 1";
  const char* whiteToMove = "4k4/1r7/9/1p7/1B7/9/9/7R1/4K4 w b 1";
  struct Case {
    const char* sfen;
    const char* move;
    bool black, white;  // whether each entry is recomputed
  };
  const Case cases[] = {
      {blackToMove, "5i4i", true, false}, {blackToMove, "5i5h", true, false},  {blackToMove, "2h2f", true, true},
      {blackToMove, "8h7g", true, true},  {blackToMove, "5f5e", false, false}, {whiteToMove, "5a6a", false, true},
      {whiteToMove, "8d8e", true, true},  {whiteToMove, "B*5e", true, true},   {whiteToMove, "8b8c", true, true},
  };
  const MultiInt doctored(12345, -23456, 3456);
  for (const Case& c : cases) {
    NumEffectState state = positionOf(c.sfen);
    const Move move = record::usi::strToMove(c.move, state);
    OpenMidEndingEval eval(state);
    eval.rook_bishop_king_relative[playerToIndex(BLACK)] = doctored;
    eval.rook_bishop_king_relative[playerToIndex(WHITE)] = doctored;
    state::makeUnmakeMove(state, move, [&](Position) {
      eval.update(state, move);
      const OpenMidEndingEval fresh(state);
      for (Player king : {BLACK, WHITE}) {
        const int i = playerToIndex(king);
        const bool recomputed = king == BLACK ? c.black : c.white;
        EXPECT_EQ(eval.rook_bishop_king_relative[i], recomputed ? fresh.rook_bishop_king_relative[i] : doctored)
            << c.move << " entry " << i;
      }
    });
  }
}

TEST_F(MajorPiecesTest, TheHarnessPassesWithTheBlocksRandom) {
  test::HarnessOptions options;
  options.seed = 47;
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 1000);
}

// Turning the board round negates every term. The rank-pair fixtures avoid two rooks of opposing
// owners whose ranks sum to 10 with both promoted or both not (and both in opposing hands): there
// the table holds one cell for a position and its turned image, so the term is not negated.
TEST_F(MajorPiecesTest, TurningTheBoardRoundNegatesTheTerms) {
  const std::vector<std::string> sfens = {
      "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P4P1/PP1PPPPR1/1B7/LNSGKGSNL b - 1",
      "4k4/7+r1/9/9/7p1/9/9/7R1/4K4 b - 1",
      "4k4/9/9/7g1/1R2S2+r1/1G7/9/9/4K4 b - 1",
      "4k4/7b1/9/9/4p4/9/9/1B7/4K4 b - 1",
      "4k4/9/2p6/1P7/B8/9/6G2/9/4K3b b - 1",
      "4k4/9/1+R7/9/9/9/9/7R1/4K4 b Bb 1",
      "4k4/9/6+r2/9/9/9/9/9/4K4 b R 1",
      "4k4/7+r1/9/9/4+B4/9/9/9/4K4 b - 1",
      "4k4/9/9/9/9/9/9/1B5R1/4K4 b RB 1",
  };
  test::expectTurningRoundNegates(sfens, [](const NumEffectState& state) {
    std::vector<MultiInt> terms;
    for (Term term : {Term::RookFacing, Term::BishopFacing, Term::PairRank, Term::BishopKing, Term::AllOfThem})
      terms.push_back(termOf(term, state));
    terms.push_back(RookBishopKingRelative::eval(state));
    return terms;
  });
}

}  // namespace
}  // namespace zuk::eval::ml

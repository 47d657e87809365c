// What each side owns: the count slots, the difference tables that the update reads, the king
// indexes, the counts after captures and promotions, and the set of owned types.
#include "eval/ml/ptype_count_value.h"
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "record/usi.h"
#include "support/flip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::positionOf;

// The first index of the count arrays.
constexpr int PTYPE_COUNT_VALUE_BLACK_INDEX = 0;
constexpr int PTYPE_COUNT_VALUE_WHITE_INDEX = 1;

class PtypeCountTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { install(true); }
  static void TearDownTestSuite() { install(false); }
  static void install(bool random) {
    // One table of slot values, two king tables each for the own and the opponent's king, and one
    // table of owned type sets, each with three lanes.
    Weights base(3 * PtypeCountValue::SLOTS), own(3 * PtypeCountValue::KING_DIMENSION),
        opponent(3 * PtypeCountValue::KING_DIMENSION), owned(3 * OwnedPtypeSet::DIMENSION);
    if (random) {
      test::fillRandom(base, 120);
      test::fillRandom(own, 123);
      test::fillRandom(opponent, 124);
      test::fillRandom(owned, 130);
    }
    PtypeCountValue::setUp(base);
    PtypeCountValue::setUpOwnKing(own);
    PtypeCountValue::setUpOpponentKing(opponent);
    OwnedPtypeSet::setUp(owned);
  }
};

TEST(PtypeCountSlotTest, FirstPieceNumberPlusCountMinusOneFortyOnForPromotedEightyOnForTheBoard) {
  struct Case {
    Ptype ptype;
    int count;
    int slot;
  };
  // A type's first number plus the count minus 1. For example, silvers start at 22, so two silvers
  // give 23, and promoted types add 40, so one promoted silver gives 62.
  const Case cases[] = {{PAWN, 1, 0},     {PAWN, 18, 17}, {PPAWN, 1, 40}, {KNIGHT, 4, 21}, {SILVER, 2, 23},
                        {PSILVER, 1, 62}, {GOLD, 3, 28},  {LANCE, 1, 32}, {PLANCE, 4, 75}, {BISHOP, 2, 37},
                        {PBISHOP, 1, 76}, {ROOK, 1, 38},  {PROOK, 2, 79}, {PKNIGHT, 1, 58}};
  for (const Case& c : cases) {
    EXPECT_EQ(PtypeCountValue::slot(c.ptype, c.count), c.slot) << c.ptype << " " << c.count;
    // Pieces on the board take the same slot 80 places further on.
    EXPECT_EQ(PtypeCountValue::boardSlot(PtypeCountValue::slot(c.ptype, c.count)), c.slot + 80);
  }
}

TEST(PtypeCountSlotTest, KingsFoldTheirFilesAndCountRanksFromTheirOwnersSide) {
  // The file folds as the smaller of x and 10 minus x, minus 1, so files 4 and 6 give 3 and file 5
  // gives 4.
  EXPECT_EQ(PtypeCountValue::kingFileIndex(Position(4, 5)), 3);
  EXPECT_EQ(PtypeCountValue::kingFileIndex(Position(6, 2)), 3);
  EXPECT_EQ(PtypeCountValue::kingFileIndex(Position(1, 9)), 0);
  EXPECT_EQ(PtypeCountValue::kingFileIndex(Position(9, 1)), 0);
  EXPECT_EQ(PtypeCountValue::kingFileIndex(Position(5, 5)), 4);
  // The rank is counted from the owner's side: BLACK takes y minus 1 and WHITE 9 minus y.
  EXPECT_EQ(PtypeCountValue::kingRankIndex(BLACK, Position(5, 9)), 8);
  EXPECT_EQ(PtypeCountValue::kingRankIndex(WHITE, Position(5, 1)), 8);
  EXPECT_EQ(PtypeCountValue::kingRankIndex(BLACK, Position(5, 1)), 0);
  EXPECT_EQ(PtypeCountValue::kingRankIndex(WHITE, Position(5, 9)), 0);
}

TEST_F(PtypeCountTest, TheDifferencesOfACountsSlotsSumToTheCountsValue) {
  // Three positions with different king squares, since the king tables enter every value.
  const NumEffectState states[] = {NumEffectState(), positionOf("9/9/9/3k5/9/9/9/9/K8 b - 1"),
                                   positionOf("8k/9/9/9/9/9/2K6/9/9 b - 1")};
  std::string mismatch;
  for (const NumEffectState& state : states)
    for (Player player : {BLACK, WHITE})
      for (int kind = KING + 1; kind <= ROOK; ++kind) {
        const Ptype basic = static_cast<Ptype>(kind);
        // The most pieces of a kind: 18 pawns, 2 bishops or rooks, 4 of every other kind.
        const int pieces = basic == PAWN ? 18 : basic == BISHOP || basic == ROOK ? 2 : 4;
        // Gold has no promoted type, so its pass runs twice over gold.
        for (Ptype ptype : {basic, basic != GOLD ? promote(basic) : basic})
          for (int board : {0, 80}) {
            MultiInt sum;
            for (int n = 1; n <= pieces; ++n) {
              const int slot = board + PtypeCountValue::slot(ptype, n);
              sum += PtypeCountValue::difference(state, player, slot);
              // Keeps only the first slot and count where the running sum of differences leaves
              // the value, so a failure names one place.
              if (sum != PtypeCountValue::value(state, player, slot) && mismatch.empty())
                mismatch = std::to_string(slot) + " " + std::to_string(n);
            }
          }
      }
  EXPECT_EQ(mismatch, "");
}

TEST(PtypeCountSetUpTest, TheBaseEntersEveryLookupOnceThroughTheOwnKingsFilePart) {
  Weights base(3 * PtypeCountValue::SLOTS);
  base.setValue(5, 1);
  // Lane 1 of slot 5 holds 2. Each lane takes SLOTS weights.
  base.setValue(PtypeCountValue::SLOTS + 5, 2);
  PtypeCountValue::setUp(base);
  Weights own(3 * PtypeCountValue::KING_DIMENSION);
  // Own king's rank part, slot 5, rank index 8: weight 800 + 5 x 9 + 8 of lane 0.
  own.setValue(800 + 5 * 9 + 8, 10);
  PtypeCountValue::setUpOwnKing(own);
  Weights opponent(3 * PtypeCountValue::KING_DIMENSION);
  // Opponent king's file part, slot 5, file index 4 (file 5): lane 2.
  opponent.setValue(2 * PtypeCountValue::KING_DIMENSION + 5 * 5 + 4, 100);
  PtypeCountValue::setUpOpponentKing(opponent);
  const NumEffectState state = positionOf("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  // Lane 0 is the base 1 plus the own king's 10, with BLACK's king on rank index 8. Lane 1 is the
  // base alone. Lane 2 is the 100 from WHITE's king on file 5.
  EXPECT_EQ(PtypeCountValue::value(state, BLACK, 5), MultiInt(11, 2, 100));
  // WHITE's king on 5a is on WHITE's rank index 8, and BLACK's is on file 5, so WHITE gets the
  // same value.
  EXPECT_EQ(PtypeCountValue::value(state, WHITE, 5), MultiInt(11, 2, 100));
  // BLACK's king on rank 8 is on rank index 7, which has no weight, so only the base 1 remains in
  // lane 0.
  EXPECT_EQ(PtypeCountValue::value(positionOf("4k4/9/9/9/9/9/9/4K4/9 b - 1"), BLACK, 5), MultiInt(1, 2, 100));
  EXPECT_EQ(PtypeCountValue::value(state, BLACK, 6), MultiInt());
  // Slot 5 is the sixth pawn: its difference is its entry minus the fifth's.
  EXPECT_EQ(PtypeCountValue::difference(state, BLACK, 5), MultiInt(11, 2, 100));
  // Slot 6 has no value, so its difference is the negated value of slot 5.
  EXPECT_EQ(PtypeCountValue::difference(state, BLACK, 6), MultiInt(-11, -2, -100));
  PtypeCountValue::setUp(Weights(3 * PtypeCountValue::SLOTS));
  PtypeCountValue::setUpOwnKing(Weights(3 * PtypeCountValue::KING_DIMENSION));
  PtypeCountValue::setUpOpponentKing(Weights(3 * PtypeCountValue::KING_DIMENSION));
}

TEST_F(PtypeCountTest, CapturesAndPromotionsMoveCountsBetweenTypesAndOwners) {
  // BLACK's lance takes WHITE's only promoted silver; WHITE keeps unpromoted silvers.
  const OpenMidEndingEval capture = test::updatedAfter("4k4/9/9/4+s4/4L4/9/9/9/4K4 b - 1", "5e5d");
  // WHITE's only promoted silver is captured, so both its counts drop to 0.
  EXPECT_EQ(capture.ptype_count[PTYPE_COUNT_VALUE_WHITE_INDEX][PSILVER], 0);
  EXPECT_EQ(capture.ptype_board_count[PTYPE_COUNT_VALUE_WHITE_INDEX][PSILVER], 0);
  // The captured piece goes to BLACK unpromoted.
  EXPECT_EQ(capture.ptype_count[PTYPE_COUNT_VALUE_BLACK_INDEX][SILVER], 1);
  EXPECT_EQ(capture.ptype_count[PTYPE_COUNT_VALUE_WHITE_INDEX][SILVER], 3);
  // Bit 16 plus the piece's type and owner code marks that the type is owned.
  EXPECT_EQ(capture.ptypeo_mask & (1u << (newPtypeO(WHITE, PSILVER) + 16)), 0u);
  EXPECT_NE(capture.ptypeo_mask & (1u << (newPtypeO(BLACK, SILVER) + 16)), 0u);
  // One of two promoted pawns: the bit stays.
  const OpenMidEndingEval one = test::updatedAfter("4k4/9/9/4+p4/4L4/+p8/9/9/4K4 b - 1", "5e5d");
  EXPECT_EQ(one.ptype_count[PTYPE_COUNT_VALUE_WHITE_INDEX][PPAWN], 1);
  EXPECT_NE(one.ptypeo_mask & (1u << (newPtypeO(WHITE, PPAWN) + 16)), 0u);
  // A promotion moves the board count too; a drop moves only the board count.
  const OpenMidEndingEval promotion = test::updatedAfter("4k4/9/9/4S4/9/9/9/9/4K4 b - 1", "5d5c+");
  // The promoted silver counts both in total and on the board, and the unpromoted silver count
  // drops to 0.
  EXPECT_EQ(promotion.ptype_count[PTYPE_COUNT_VALUE_BLACK_INDEX][PSILVER], 1);
  EXPECT_EQ(promotion.ptype_board_count[PTYPE_COUNT_VALUE_BLACK_INDEX][PSILVER], 1);
  EXPECT_EQ(promotion.ptype_count[PTYPE_COUNT_VALUE_BLACK_INDEX][SILVER], 0);
  // A king that captures: the counts change as for any capture, the term is computed afresh.
  const NumEffectState beforeKing = positionOf("4k4/9/9/9/9/9/9/4+p4/4K4 b - 1");
  const Move kingCapture = record::usi::strToMove("5i5h", beforeKing);
  const OpenMidEndingEval king = test::updatedAfter(beforeKing, kingCapture);
  NumEffectState afterKing = beforeKing;
  afterKing.makeMove(kingCapture);
  // A fresh construction of the position after the king's capture, against which the update's
  // value and mask are compared.
  const OpenMidEndingEval fresh(afterKing);
  EXPECT_EQ(king.ptype_count[PTYPE_COUNT_VALUE_BLACK_INDEX][PAWN], 1);
  EXPECT_EQ(king.ptype_count_value, fresh.ptype_count_value);
  EXPECT_EQ(king.ptypeo_mask, fresh.ptypeo_mask);
  const OpenMidEndingEval drop = test::updatedAfter("4k4/9/9/9/9/9/9/9/4K4 b S 1", "S*5e");
  EXPECT_EQ(drop.ptype_count[PTYPE_COUNT_VALUE_BLACK_INDEX][SILVER], 1);
  // The dropped silver moves from hand to board: its total count stays 1 and its board count
  // becomes 1.
  EXPECT_EQ(drop.ptype_board_count[PTYPE_COUNT_VALUE_BLACK_INDEX][SILVER], 1);
}

TEST_F(PtypeCountTest, OwnedTypeSetsAreReadWithBothBitGroupsReversed) {
  // The file's index i with bit 12 PAWN .. bit 7 ROOK, bit 6 PPAWN .. bit 1 PROOK, bit 0 GOLD.
  struct Case {
    int fileIndex;
    int set;  // bit 0 PPAWN .. 5 PROOK, 6 GOLD, 7 PAWN .. 12 ROOK
  };
  // Pawn at file bit 12 goes to set bit 7, rook at 7 to 12, promoted pawn at 6 to 0, gold at 0 to
  // 6, and promoted rook at 1 to 5.
  const Case cases[] = {{1 << 12, 1 << 7}, {1 << 7, 1 << 12}, {1 << 6, 1 << 0}, {1 << 0, 1 << 6}, {1 << 1, 1 << 5}};
  for (const Case& c : cases) {
    Weights probe(3 * OwnedPtypeSet::DIMENSION);
    probe.setValue(c.fileIndex, 1);
    OwnedPtypeSet::setUp(probe);
    EXPECT_EQ(OwnedPtypeSet::entry(c.set)[0], 1) << c.fileIndex;
  }
  // The probes replaced the owned-set table, so the random tables are put back for the rest of the
  // suite.
  install(true);
  // BLACK owns pawns and a promoted rook, WHITE golds; the king is no type of the set.
  std::uint32_t mask = (1u << (newPtypeO(BLACK, PAWN) + 16)) | (1u << (newPtypeO(BLACK, PROOK) + 16)) |
                       (1u << (newPtypeO(WHITE, GOLD) + 16));
  // Only the owner's types are taken: BLACK's pawn gives bit 7 and its promoted rook bit 5, while
  // WHITE's gold is left out.
  EXPECT_EQ(OwnedPtypeSet::typeSet(mask, BLACK), (1 << 7) | (1 << 5));
  EXPECT_EQ(OwnedPtypeSet::typeSet(mask, WHITE), 1 << 6);
  // BLACK's set entry minus WHITE's.
  EXPECT_EQ(OwnedPtypeSet::eval(mask), OwnedPtypeSet::entry((1 << 7) | (1 << 5)) - OwnedPtypeSet::entry(1 << 6));
}

TEST_F(PtypeCountTest, TurningTheBoardNegatesTheCountsAndTheTypeSets) {
  for (const std::string& sfen : test::harnessStarts()) {
    const OpenMidEndingEval eval(positionOf(sfen));
    const OpenMidEndingEval flipped(NumEffectState(test::flipped(positionOf(sfen))));
    // A fresh construction on the turned board negates the count value and the owned-set value.
    EXPECT_EQ(flipped.ptype_count_value, MultiInt() - eval.ptype_count_value) << sfen;
    EXPECT_EQ(OwnedPtypeSet::eval(flipped.ptypeo_mask), MultiInt() - OwnedPtypeSet::eval(eval.ptypeo_mask)) << sfen;
  }
}

TEST_F(PtypeCountTest, UpdatesEqualFreshConstructions) {
  test::HarnessOptions options;
  options.seed = 120;
  options.gamesPerStart = 1;
  options.plies = 80;
  // Random games from the harness starts, each update compared with a fresh construction. The
  // returned count has to exceed 300.
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 300);
}

}  // namespace
}  // namespace zuk::eval::ml

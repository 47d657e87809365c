// Where pieces stand: by file and rank, by their offsets from both kings, undefended, and
// promoted minor pieces by their distance from the opponent's king.
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/king_relative_placement.h"
#include "eval/ml/nosupport.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/promoted_minor_piece.h"
#include "eval/ml/ptype_xy.h"
#include "record/usi.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::positionOf;

// A position with exactly the pieces the text gives.
NumEffectState exactPlacement(const std::string& sfen) { return NumEffectState(test::stateFromSfen(sfen)); }

using test::negated;

// Every placement table random, as the loader fills them; zeros again afterwards.
void installPlacementTables(bool random) {
  // Each random table takes the next seed from 41 on, so the tables differ from one another but
  // are the same in every run; with random false the seed is never advanced.
  std::uint32_t seed = 41;
  // Builds a weight vector of the given size and fills it only when random is set; otherwise it is
  // left as constructed, which is how the tear-down puts back empty tables.
  auto weights = [&](int dimension) {
    auto w = std::make_unique<Weights>(dimension);
    if (random) test::fillRandom(*w, seed++);
    return w;
  };
  // Ptypex, Ptypey and KingTableValue are set up once per stage index 0 to 2, while the four
  // set-ups after the loop each take one vector three times their dimension.
  for (int stage = 0; stage < 3; ++stage) {
    Ptypex::setUp(*weights(Ptypex::DIMENSION), stage);
    Ptypey::setUp(*weights(Ptypey::DIMENSION), stage);
    KingTableValue::setUp(*weights(KingTableValue::BLOCK), stage);
  }
  PtypeYy::setUp(*weights(3 * PtypeYy::DIMENSION));
  Nosupport::setUp(*weights(3 * Nosupport::DIMENSION));
  PromotedMinorPiece::setUp(*weights(3 * PromotedMinorPiece::DIMENSION));
  // PromotedMinorPiece has two tables: the distance table goes through setUp, and the table that
  // also depends on a king's rank goes through setUpY.
  PromotedMinorPiece::setUpY(*weights(3 * PromotedMinorPiece::Y_DIMENSION));
}

// The random tables exist only so that every term is nonzero and a wrong update shows. Tests that
// need exact weights are plain TESTs, put in their own probe and reset what they touched.
class PlacementTest : public ::testing::Test {
 protected:
  // Installed once before the suite's first test and replaced with empty tables after its last, so
  // no later suite sees these weights.
  static void SetUpTestSuite() { installPlacementTables(true); }
  static void TearDownTestSuite() { installPlacementTables(false); }
};

// The change of one field of the evaluation object over one move.
MultiInt changeOf(const std::string& sfen, const std::string& usi, MultiInt OpenMidEndingEval::*field) {
  const NumEffectState before = positionOf(sfen);
  // updatedAfter runs the incremental update from before, so the difference is exactly what the
  // update added to the chosen field.
  const OpenMidEndingEval after = test::updatedAfter(before, record::usi::strToMove(usi, before));
  // The pointer to member lets one helper serve ptypex, ptypey, king_table_value and the other
  // fields.
  return after.*field - OpenMidEndingEval(before).*field;
}

// The position after the move, on which the expected contributions are computed, since attacks and
// king squares there are already the new ones.
NumEffectState afterMove(const std::string& sfen, const std::string& usi) {
  NumEffectState state = positionOf(sfen);
  state.makeMove(record::usi::strToMove(usi, state));
  return state;
}

TEST(PtypeXyTest, FilesFoldAndRanksCountFromTheOwnersSide) {
  // One probe weight: lane 0 of the silver's fold-4 column, then of the gold's rank index 0 and 8.
  Weights probe(Ptypex::DIMENSION);
  // The index is type times 5 plus the folded file index. Files 4 and 6 both fold to index 3.
  probe.setValue(SILVER * 5 + 3, 1);
  Ptypex::setUp(probe, 0);
  // In SFEN the first row is rank 1 and the columns run from file 9 to file 1, so "5S3" is BLACK's
  // silver on file 4 and "3S5" one on file 6.
  EXPECT_EQ(Ptypex::eval(exactPlacement("k8/9/9/9/5S3/9/9/9/8K b - 1"))[0], 1);
  EXPECT_EQ(Ptypex::eval(exactPlacement("k8/9/9/9/3S5/9/9/9/8K b - 1"))[0], 1);
  EXPECT_EQ(Ptypex::eval(exactPlacement("k8/9/9/9/3s5/9/9/9/8K b - 1"))[0], -1);
  // File 5 folds to index 4, which has no weight.
  EXPECT_EQ(Ptypex::eval(exactPlacement("k8/9/9/9/4S4/9/9/9/8K b - 1"))[0], 0);
  // Stage 0 is emptied and the silver weight is cleared, so the next set-up carries only the king
  // weight.
  Ptypex::setUp(Weights(Ptypex::DIMENSION), 0);
  probe.setValue(SILVER * 5 + 3, 0);
  probe.setValue(KING * 5 + 0, 1);
  Ptypex::setUp(probe, 0);
  // Kings on files 1 and 9: fold 1 for both, BLACK's added, WHITE's subtracted.
  EXPECT_EQ(Ptypex::eval(exactPlacement("k8/9/9/9/9/9/9/9/8K b - 1"))[0], 0);
  // BLACK's king on file 5 folds to index 4, leaving only WHITE's -1.
  EXPECT_EQ(Ptypex::eval(exactPlacement("k8/9/9/9/9/9/9/9/4K4 b - 1"))[0], -1);
  Ptypex::setUp(Weights(Ptypex::DIMENSION), 0);

  for (int rank : {0, 8}) {
    Weights ranks(Ptypey::DIMENSION);
    // The index is type times 9 plus the rank index. Each run of the loop weights only rank index
    // 0 or only rank index 8.
    ranks.setValue(GOLD * 9 + rank, 1);
    Ptypey::setUp(ranks, 0);
    // Only the kings stand on the board, and no king weight is set.
    EXPECT_EQ(Ptypey::eval(exactPlacement("k8/9/9/9/9/9/9/9/K8 b - 1"))[0], 0);
    // BLACK's gold stands on rank 1 and WHITE's on rank 9. Each is on rank index 0 from its
    // owner's side, so BLACK counts rank y minus 1 and WHITE counts 9 minus y.
    const int black = Ptypey::eval(exactPlacement("k3G4/9/9/9/9/9/9/9/K8 b - 1"))[0];
    const int white = Ptypey::eval(exactPlacement("k8/9/9/9/9/9/9/9/K3g4 b - 1"))[0];
    EXPECT_EQ(black, rank == 0 ? 1 : 0) << rank;
    EXPECT_EQ(white, rank == 0 ? -1 : 0) << rank;
    // The same golds on the opposite ranks reach rank index 8.
    EXPECT_EQ(Ptypey::eval(exactPlacement("k8/9/9/9/9/9/9/9/K3G4 b - 1"))[0], rank == 8 ? 1 : 0) << rank;
    EXPECT_EQ(Ptypey::eval(exactPlacement("k3g4/9/9/9/9/9/9/9/K8 b - 1"))[0], rank == 8 ? -1 : 0) << rank;
  }
  // Stage 0 is emptied again so the random suites and later tests start from a known table.
  Ptypey::setUp(Weights(Ptypey::DIMENSION), 0);
}

TEST_F(PlacementTest, APromotionChangesTheTypeEvenOnTheSameFile) {
  // BLACK's pawn stands on 5d, rank 4. The promotion keeps it on file 5, so any change in ptypex
  // comes from the type alone.
  const std::string sfen = "k8/9/9/4P4/9/9/9/9/8K b - 1";
  EXPECT_EQ(changeOf(sfen, "5d5c+", &OpenMidEndingEval::ptypex), Ptypex::entry(PPAWN, 5) - Ptypex::entry(PAWN, 5));
  // BLACK's rank index is y minus 1: rank 4 gives 3 and rank 3 gives 2.
  EXPECT_EQ(changeOf(sfen, "5d5c+", &OpenMidEndingEval::ptypey), Ptypey::entry(PPAWN, 2) - Ptypey::entry(PAWN, 3));
  // WHITE's pawn moves from rank 6 to rank 7. WHITE's index is 9 minus y, so the ranks give 3 and
  // 2, the same entries as for BLACK, negated.
  const std::string white = "k8/9/9/9/9/4p4/9/9/8K w - 1";
  EXPECT_EQ(changeOf(white, "5f5g+", &OpenMidEndingEval::ptypey),
            negated(Ptypey::entry(PPAWN, 2) - Ptypey::entry(PAWN, 3)));
}

TEST(KingOffsetTest, FileDistanceAndTheKingsRankMinusThePiecesInTheOwnersViewPlusEight) {
  // The arguments are the piece and then the king. The index is 17 times the file distance, plus
  // the king's rank minus the piece's rank in the owner's view, plus 8. A piece on the king's own
  // square gives 8.
  EXPECT_EQ(kingOffsetIndex(BLACK, Position(5, 9), Position(5, 9)), 8);
  EXPECT_EQ(kingOffsetIndex(BLACK, Position(5, 7), Position(5, 9)), 10);
  // WHITE's view ranks squares as 10 minus y, so the piece on 5c is on view rank 7 and the king on
  // 5a on view rank 9. The difference is 2, so the index is 10.
  EXPECT_EQ(kingOffsetIndex(WHITE, Position(5, 3), Position(5, 1)), 10);
  EXPECT_EQ(kingOffsetIndex(BLACK, Position(3, 7), Position(5, 9)), 2 * 17 + 10);
  EXPECT_EQ(kingOffsetIndex(WHITE, Position(9, 9), Position(1, 1)), 8 * 17 + 16);
  // A rank offset of 1 minus 9, that is -8, plus 8 gives 0. With WHITE's view on the line above it
  // is +8, giving 16. The rank part therefore spans 17 values.
  EXPECT_EQ(kingOffsetIndex(BLACK, Position(9, 9), Position(1, 1)), 8 * 17 + 0);
}

TEST_F(PlacementTest, KingsCountAgainstThemselvesAndTheOtherKing) {
  const NumEffectState kings = exactPlacement("4k4/9/9/9/9/9/9/9/3K5 b - 1");
  // BLACK's king on 6i sees WHITE's on 5a at file distance 1 and view offset 1 minus 9, so the
  // index is 153 times KING plus 17. WHITE's view of BLACK's king gives the same 17.
  const int black = 153 * KING + kingOffsetIndex(BLACK, Position(6, 9), Position(5, 1));
  const int white = 153 * KING + kingOffsetIndex(WHITE, Position(5, 1), Position(6, 9));
  // Each king also counts against its own king at offset 8. BLACK's terms are added and WHITE's
  // subtracted.
  const MultiInt expected = KingTableValue::opponentKing(black) + KingTableValue::ownKing(153 * KING + 8) -
                            KingTableValue::opponentKing(white) - KingTableValue::ownKing(153 * KING + 8);
  EXPECT_EQ(KingTableValue::eval(kings), expected);
  // A piece in hand adds nothing.
  EXPECT_EQ(KingTableValue::eval(exactPlacement("4k4/9/9/9/9/9/9/9/3K5 b 2Sp 1")), expected);
}

TEST_F(PlacementTest, MovedPiecesLeaveWithTheirOldTypeAndComeBackWithTheirNewOne) {
  struct Case {
    const char* sfen;
    const char* move;
    // The expected change, from the position after the move.
    std::function<MultiInt(const NumEffectState&)> change;
  };
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b S 1", "S*3c",
       [](const NumEffectState& s) { return KingTableValue::contribution(s, BLACK, SILVER, Position(3, 3)); }},
      {"4k4/9/9/3S5/9/9/9/9/4K4 b - 1", "6d6c+",
       [](const NumEffectState& s) {
         // A promotion removes the old type's contribution at the old square and adds the new
         // type's at the new square.
         return KingTableValue::contribution(s, BLACK, PSILVER, Position(6, 3)) -
                KingTableValue::contribution(s, BLACK, SILVER, Position(6, 4));
       }},
      {"4k4/9/9/3+p5/3L5/9/9/9/4K4 b - 1", "6e6d",
       [](const NumEffectState& s) {
         // The capture moves the lance up one square and removes WHITE's promoted pawn from the
         // square the lance now holds.
         return KingTableValue::contribution(s, BLACK, LANCE, Position(6, 4)) -
                KingTableValue::contribution(s, BLACK, LANCE, Position(6, 5)) -
                KingTableValue::contribution(s, WHITE, PPAWN, Position(6, 4));
       }},
  };
  for (const Case& c : cases) {
    // changeOf measures the incremental update. The expected change is read from the position
    // after the move.
    EXPECT_EQ(changeOf(c.sfen, c.move, &OpenMidEndingEval::king_table_value), c.change(afterMove(c.sfen, c.move)))
        << c.sfen << " " << c.move;
  }
}

TEST_F(PlacementTest, ASidewaysKingMoveRecomputesTheKingTableAndAdjustsTheRankTerm) {
  // The same board with each side to move, so each king takes one sideways step in turn.
  for (const char* sfen : {"4k4/9/9/3+p5/3L5/9/2P6/9/4K4 b G 1", "4k4/9/9/3+p5/3L5/9/2P6/9/4K4 w G 1"}) {
    const NumEffectState before = positionOf(sfen);
    // BLACK's king steps from 5i to 4i and WHITE's from 5a to 6a. Both moves stay on the king's
    // rank.
    const Move move = record::usi::strToMove(before.turn() == BLACK ? "5i4i" : "5a6a", before);
    const OpenMidEndingEval after = test::updatedAfter(before, move);
    NumEffectState state = before;
    state.makeMove(move);
    // After a king move the update has to agree with a full evaluation of the new position, for
    // both the king table and the PtypeYy term.
    EXPECT_EQ(after.king_table_value, KingTableValue::eval(state)) << sfen;
    EXPECT_EQ(after.ptype_yy, PtypeYy::eval(state)) << sfen;
    // With the random tables installed, a king step has to change the king table value. An update
    // that kept the old value fails here.
    EXPECT_NE(after.king_table_value, OpenMidEndingEval(before).king_table_value) << sfen;
  }
}

TEST_F(PlacementTest, UndefendedPiecesAndTheChangesOfTheirDefence) {
  // Kings are never rated.
  EXPECT_EQ(Nosupport::eval(exactPlacement("4k4/9/9/9/9/9/9/9/4K4 b - 1")), MultiInt());
  struct Case {
    const char* sfen;
    const char* move;
    std::function<MultiInt(const NumEffectState&)> change;
  };
  // Builds the expected change as the contribution of one piece of one owner on one square of the
  // position after the move.
  auto c = [](Player owner, Ptype ptype, int x, int y) {
    return [=](const NumEffectState& s) { return Nosupport::contribution(s, owner, ptype, Position(x, y)); };
  };
  const Case cases[] = {
      // Drops on an unattacked square and on one the lance defends.
      {"k8/9/9/9/9/9/9/9/4L3K b S 1", "S*3c", c(BLACK, SILVER, 3, 3)},
      {"k8/9/9/9/9/9/9/9/4L3K b S 1", "S*5c", [](const NumEffectState&) { return MultiInt(); }},
      // A pawn dropped on the lance's line cuts the silver at its end off.
      {"k8/9/9/9/4S4/9/9/9/4L3K b P 1", "P*5g", c(BLACK, SILVER, 5, 5)},
      // A gold stepping aside opens the line: the silver is defended, the gold no longer.
      {"k8/9/9/9/4S4/9/4G4/9/4L3K b - 1", "5g4g",
       [](const NumEffectState& s) {
         return Nosupport::contribution(s, BLACK, GOLD, Position(4, 7)) -
                Nosupport::contribution(s, BLACK, SILVER, Position(5, 5));
       }},
      // Capturing an undefended gold removes it; the rook stands undefended on both squares.
      {"k8/9/4g4/9/9/9/9/4R4/8K b - 1", "5h5c",
       [](const NumEffectState& s) {
         return Nosupport::contribution(s, BLACK, ROOK, Position(5, 3)) -
                Nosupport::contribution(s, BLACK, ROOK, Position(5, 8)) -
                Nosupport::contribution(s, WHITE, GOLD, Position(5, 3));
       }},
  };
  // Each case also runs on the turned board, with the position, the move and the position after
  // all turned and the expected change negated.
  for (const Case& k : cases)
    for (bool flip : {false, true}) {
      NumEffectState before = positionOf(k.sfen);
      Move move = record::usi::strToMove(k.move, before);
      NumEffectState after = before;
      after.makeMove(move);
      // The expected change comes from the position after the move before that position is turned,
      // and is then negated in the turned run.
      MultiInt expected = k.change(after);
      if (flip) {
        before = NumEffectState(test::flipped(before));
        move = test::flipped(move);
        after = NumEffectState(test::flipped(after));
        expected = negated(expected);
      }
      // The incremental change of the nosupport field, from a fresh construction of the position
      // before.
      const MultiInt change = test::updatedAfter(before, move).nosupport - OpenMidEndingEval(before).nosupport;
      EXPECT_EQ(change, expected) << k.sfen << " " << k.move << (flip ? " flipped" : "");
      // Also compared with the difference of two full evaluations, so the update and eval agree on
      // the turned board too.
      EXPECT_EQ(change, Nosupport::eval(after) - Nosupport::eval(before)) << k.sfen << " " << k.move;
    }
}

TEST(NosupportTest, APromotedSilverTakesThePromotedSilversSlots) {
  Weights probe(3 * Nosupport::DIMENSION);
  // Against the opponent's king on 9a: a piece on 5e is 4 files away, dy = 1 - 5 + 8 = 4.
  probe.setValue(153 * (PSILVER - PPAWN) + 4 * 17 + 4, 1);
  Nosupport::setUp(probe);
  EXPECT_EQ(Nosupport::eval(exactPlacement("k8/9/9/9/4+S4/9/9/9/8K b - 1"))[0], 1);
  // The unpromoted silver on the same square uses its own type's block, which has no weight.
  EXPECT_EQ(Nosupport::eval(exactPlacement("k8/9/9/9/4S4/9/9/9/8K b - 1"))[0], 0);
  Nosupport::setUp(Weights(3 * Nosupport::DIMENSION));
}

// The value of one promoted minor piece of `owner` at distance d.
MultiInt minorValue(const NumEffectState& state, Player owner, int d) {
  // A king's rank counted from the owner's side: BLACK takes y minus 1 and WHITE 9 minus y. For
  // example, a king on rank 1 gives 0 for BLACK and 8 for WHITE.
  auto rank = [owner](Position king) { return owner == BLACK ? king.y() - 1 : 9 - king.y(); };
  // The distance entry, then the rank-dependent entry for the opponent's king, with first index 0,
  // and then for the owner's king, with first index 1.
  const MultiInt v = PromotedMinorPiece::entry(d) +
                     PromotedMinorPiece::entryY(0, rank(state.kingSquareOf(alt(owner))), d) +
                     PromotedMinorPiece::entryY(1, rank(state.kingSquareOf(owner)), d);
  // WHITE's pieces count against the total.
  return owner == BLACK ? v : negated(v);
}

TEST_F(PlacementTest, PromotedMinorPiecesNearestOnEachSideOfTheKingsFileAreLeftOut) {
  struct Case {
    const char* sfen;         // WHITE's king on 5a, BLACK's on 5i
    std::vector<int> valued;  // distances of BLACK's valued pieces
  };
  const Case cases[] = {
      {"4k4/9/6+P2/9/9/9/9/9/4K4 b - 1", {}},           {"4k4/9/6+P+P1/9/9/9/9/9/4K4 b - 1", {3}},
      {"4k4/9/6+P2/6+L2/9/9/9/9/4K4 b - 1", {2}},       {"+N1+P+L2+P1+S/9/4k4/9/9/9/9/9/4K4 b - 1", {4, 2, 4}},
      {"9/9/2+P1+S1+P2/4k4/9/9/9/9/4K4 b - 1", {2, 2}}, {"4k4/9/2+B1+R1G2/9/9/9/9/9/4K4 b - 1", {}},
      {"4k4/9/2+B1+R1G+P1/9/9/9/9/9/4K4 b - 1", {}},
  };
  for (const Case& c : cases) {
    const NumEffectState state = exactPlacement(c.sfen);
    MultiInt expected;
    for (int d : c.valued) expected += minorValue(state, BLACK, d);
    EXPECT_EQ(PromotedMinorPiece::eval(state), expected) << c.sfen;
    // On the turned board the same pieces belong to WHITE, so the total is negated.
    EXPECT_EQ(PromotedMinorPiece::eval(NumEffectState(test::flipped(state))), negated(expected)) << c.sfen;
  }
}

TEST(PromotedMinorPieceTest, AWhiteKingOnRankNineIsOnItsOwnersFirstRank) {
  Weights probe(3 * PromotedMinorPiece::Y_DIMENSION);
  // h = 1 (the owner's king), r = 0, d = 2.
  probe.setValue(81 + 2, 1);
  // The distance table is emptied so only the probe weight can show.
  PromotedMinorPiece::setUp(Weights(3 * PromotedMinorPiece::DIMENSION));
  PromotedMinorPiece::setUpY(probe);
  // WHITE's king on 5i, rank 9, is on WHITE's rank index 0. Of WHITE's two promoted pawns on file
  // 7, one is left out as nearest, and the other is valued at distance 2 for WHITE: -1.
  EXPECT_EQ(PromotedMinorPiece::eval(exactPlacement("4K4/9/9/9/9/2+p6/2+p6/9/4k4 b - 1"))[0], -1);
  // On rank 8 WHITE's king is on rank index 1, which has no weight.
  EXPECT_EQ(PromotedMinorPiece::eval(exactPlacement("4K4/9/9/9/9/2+p6/2+p6/4k4/9 b - 1"))[0], 0);
  PromotedMinorPiece::setUpY(Weights(3 * PromotedMinorPiece::Y_DIMENSION));
}

TEST_F(PlacementTest, OnlyMovesOfKingsAndPromotedMinorPiecesRecomputeThePromotedMinorTerm) {
  const std::string sfen = "4k4/9/6+P+P1/4P4/9/9/2S6/9/4K4 b - 1";
  for (const char* usi : {"7g7f", "5d5c+"}) {
    NumEffectState state = positionOf(sfen);
    OpenMidEndingEval eval(state);
    // A marker planted in the field, so any write by the update shows.
    const MultiInt marker(5, 6, 7);
    eval.promoted_minor_piece = marker;
    const Move move = record::usi::strToMove(usi, state);
    state.makeMove(move);
    // Both moves are BLACK's, so the update runs for each of them.
    if (move.player() == BLACK) PromotedMinorPiece::evalWithUpdate<BLACK>(state, move, eval);
    // The promotion creates a promoted minor piece and must recompute the field. The silver's
    // plain step must leave the marker.
    if (move.isPromotion())
      EXPECT_EQ(eval.promoted_minor_piece, PromotedMinorPiece::eval(state)) << usi;
    else
      EXPECT_EQ(eval.promoted_minor_piece, marker) << usi;
  }
}

TEST(PlacementSetUpTest, EachWeightLandsInItsEntryAndLane) {
  for (int stage = 0; stage < 3; ++stage) {
    Weights block(KingTableValue::BLOCK);
    // Weight i holds i + 1, so a looked-up value shows which weight it came from. Every stage gets
    // the same block, which is why all three lanes match.
    for (int i = 0; i < KingTableValue::BLOCK; ++i) block.setValue(i, static_cast<std::int16_t>(i + 1));
    KingTableValue::setUp(block, stage);
  }
  // Types from 2 on: weight (t - 2) x 153 + k, then the own-king half from weight 2142.
  EXPECT_EQ(KingTableValue::opponentKing(153 * PPAWN + 5), MultiInt(6, 6, 6));
  // ROOK's last opponent-king entry is weight 2141, holding 2142, the end of that half.
  EXPECT_EQ(KingTableValue::opponentKing(153 * ROOK + 152), MultiInt(2142, 2142, 2142));
  EXPECT_EQ(KingTableValue::ownKing(153 * PPAWN), MultiInt(2143, 2143, 2143));
  // Types outside the filled range read zero.
  EXPECT_EQ(KingTableValue::opponentKing(153 * PTYPE_EDGE + 5), MultiInt());
  for (int stage = 0; stage < 3; ++stage) KingTableValue::setUp(Weights(KingTableValue::BLOCK), stage);

  // Fills weight i with i modulo 30000 to stay within int16.
  auto stageMajor = [](int n) {
    auto w = std::make_unique<Weights>(3 * n);
    for (int i = 0; i < 3 * n; ++i) w->setValue(i, static_cast<std::int16_t>(i % 30000));
    return w;
  };
  // Lane l of entry i is read from weight l times n plus i, so each stage's table follows the
  // previous one in the vector.
  auto lanes = [](int n, int i) { return MultiInt(i % 30000, (n + i) % 30000, (2 * n + i) % 30000); };
  PtypeYy::setUp(*stageMajor(PtypeYy::DIMENSION));
  EXPECT_EQ(PtypeYy::entry(1234), lanes(PtypeYy::DIMENSION, 1234));
  PtypeYy::setUp(Weights(3 * PtypeYy::DIMENSION));
  Nosupport::setUp(*stageMajor(Nosupport::DIMENSION));
  EXPECT_EQ(Nosupport::entry(4000), lanes(Nosupport::DIMENSION, 4000));
  Nosupport::setUp(Weights(3 * Nosupport::DIMENSION));
  PromotedMinorPiece::setUpY(*stageMajor(PromotedMinorPiece::Y_DIMENSION));
  // Index 81 times 1, plus 9 times 2, plus 3.
  EXPECT_EQ(PromotedMinorPiece::entryY(1, 2, 3), lanes(PromotedMinorPiece::Y_DIMENSION, 81 + 18 + 3));
  PromotedMinorPiece::setUpY(Weights(3 * PromotedMinorPiece::Y_DIMENSION));
  KingRelativeExtra::setUp(*stageMajor(KingRelativeExtra::DIMENSION));
  EXPECT_EQ(KingRelativeExtra::entry(14143), lanes(KingRelativeExtra::DIMENSION, 14143));
  KingRelativeExtraY::setUp(*stageMajor(KingRelativeExtraY::DIMENSION));
  EXPECT_EQ(KingRelativeExtraY::entry(9000), lanes(KingRelativeExtraY::DIMENSION, 9000));
}

TEST_F(PlacementTest, TurningTheBoardNegatesEveryPlacementTerm) {
  // Each start position of the harness, turned and evaluated by every placement term.
  for (const std::string& sfen : test::harnessStarts()) {
    const NumEffectState state = positionOf(sfen);
    const NumEffectState flipped(test::flipped(state));
    EXPECT_EQ(Ptypex::eval(flipped), negated(Ptypex::eval(state))) << sfen;
    EXPECT_EQ(Ptypey::eval(flipped), negated(Ptypey::eval(state))) << sfen;
    EXPECT_EQ(KingTableValue::eval(flipped), negated(KingTableValue::eval(state))) << sfen;
    EXPECT_EQ(PtypeYy::eval(flipped), negated(PtypeYy::eval(state))) << sfen;
    EXPECT_EQ(Nosupport::eval(flipped), negated(Nosupport::eval(state))) << sfen;
    EXPECT_EQ(PromotedMinorPiece::eval(flipped), negated(PromotedMinorPiece::eval(state))) << sfen;
  }
}

TEST_F(PlacementTest, UpdatesEqualFreshConstructions) {
  test::HarnessOptions options;
  options.seed = 41;
  options.gamesPerStart = 1;
  options.plies = 80;
  // Games from the harness starts, with each incremental update compared with a fresh
  // construction. The returned count has to exceed 300.
  EXPECT_GT(test::expectUpdatesMatchConstruction(options), 300);
}

}  // namespace
}  // namespace zuk::eval::ml

// The evaluation's diagnostics record: its leading values are the score and what it is blended
// from, each term is its family's own evaluation, and the king-area term follows the count tables
// the evaluation itself leaves at zero.
#include "eval/ml/eval_breakdown.h"

#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/golds_silvers.h"
#include "eval/ml/king25_effect_counts.h"
#include "eval/ml/king25_effect_each.h"
#include "eval/ml/king_relative_placement.h"
#include "eval/ml/king_side_blocked.h"
#include "eval/ml/knights_lances.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/pawn_drop.h"
#include "eval/ml/pawn_structure.h"
#include "eval/ml/piece_stand_value.h"
#include "eval/ml/pinned_piece.h"
#include "eval/ml/ptype_xy.h"
#include "support/flip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace zuk::eval::ml {

// gtest finds this printer through the type's namespace and uses it in failure messages. Only the
// opening and ending lanes exist to print.
void PrintTo(const StageLanes& lanes, std::ostream* out) {
  *out << "(" << lanes.opening << ", " << lanes.ending << ")";
}

namespace {

using state::NumEffectState;

// One seed drives the random tables of the fixture, the random games of the sample and, offset by
// the stage, the pinned pieces' table.
constexpr int SEED = 4691;

// Random game positions and a few boards where the rarer terms are not zero: kings in corners,
// pinned pieces of both sides, golds that cannot step back.
std::vector<NumEffectState> samplePositions() {
  // This is one game per fixture start of up to 80 plies, every position along the way included.
  std::vector<NumEffectState> positions = test::randomGamePositions(SEED, 1, 80);
  for (const char* sfen : {
           "lnsg4k/4g2sl/p1ppp2pp/5pp2/1b7/2P6/PP1PPPPPP/1S2R2S1/LNKG1G1NL w RBNp 1",
           "8k/7gs/9/4r4/9/9/4B4/3GS4/K3L4 b - 1",
           "4k4/4r4/9/9/9/1b7/4G4/3S5/4K4 w - 1",
           "3gkg3/3s1s3/9/9/9/9/9/3S1S3/3GKG3 b - 1",
       }) {
    positions.push_back(test::position(sfen));
    // Each extra board is also added turned round, so each of the rarer features appears for both
    // colours.
    positions.push_back(test::position(sfen, true));
  }
  return positions;
}

class EvalBreakdownTest : public test::RandomLearnedDataTest<SEED> {
 protected:
  void SetUp() override {
    test::RandomLearnedDataTest<SEED>::SetUp();
    // The loader has no block for the pinned pieces' table; fill it as the random set-up would.
    for (int stage = 0; stage < 3; ++stage) {
      // Each of the three stages gets its own seed, so the stage tables differ from one another.
      Weights w(2142);
      test::fillRandom(w, SEED + stage, 500);
      PieceKingRelative::setUp(w, stage);
    }
  }
  // These tables are class-wide, so they are cleared here, before the base fixture's own
  // tear-down. Otherwise values set by one test would carry over into the next.
  void TearDown() override {
    test::clear(PieceKingRelative::table);
    clearKingAreaTables();
    test::RandomLearnedDataTest<SEED>::TearDown();
  }
  static void clearKingAreaTables() {
    for (auto* table : {King25EffectBoth::attack, King25EffectBoth::defense})
      std::fill(table, table + King25EffectBoth::SIZE, 0);
    for (auto* table : {King25EffectBothY::attack, King25EffectBothY::defense})
      std::fill(table, table + King25EffectBothY::SIZE, 0);
  }
};

TEST_F(EvalBreakdownTest, LeadsWithTheScoreAndWhatItIsBlendedFrom) {
  // progress16 scales progress to half the maximum. A progress equal to h reports 16, and h / 2
  // reports 8. The assertion keeps the division below from dividing by zero.
  const int h = NewProgress::maxProgress() / 2;
  ASSERT_GT(h, 0);
  for (const NumEffectState& state : samplePositions()) {
    SCOPED_TRACE(::testing::PrintToString(state));
    const OpenMidEndingEval fresh(state);
    OpenMidEndingEval eval(state);
    const EvalBreakdown record = eval.breakdown(state);
    EXPECT_EQ(record.value, fresh.value());
    // breakdown writes the score it reports into the object's cache, which is why `eval` is not
    // const.
    EXPECT_EQ(eval.cached_value, record.value);
    const MultiInt stages = fresh.stageSum();
    EXPECT_EQ(record.opening_sum, stages[0]);
    // The record keeps the opening lane 0 and the ending lane 2 of the stage sum, not the middle
    // lane 1.
    EXPECT_EQ(record.ending_sum, stages[2]);
    EXPECT_EQ(record.integer_terms, fresh.material_value + fresh.king25_effect_attack_value + fresh.piece_pair_value +
                                        fresh.king_piece_pair_value[0] + fresh.king_piece_pair_value[1]);
    EXPECT_EQ(record.progress16, 16 * fresh.progress.progress() / h);
    EXPECT_EQ(record.material_value, OpenMidEndingEval::materialValue(state));
    EXPECT_EQ(record.piece_pair_value, fresh.piece_pair_value);
    EXPECT_EQ(record.reserved[0] | record.reserved[1] | record.reserved[2], 0);
    // Rebuilding the king-area summaries leaves the object as construction made it.
    EXPECT_EQ(firstDifference(eval, fresh, state), "");
  }
}

// The middle lane is dropped to match the two lanes the record keeps.
StageLanes lanes(const MultiInt& value) { return {value[0], value[2]}; }

// Each king's entry of King25EffectEach, computed into an object of its own.
MultiInt effectEach(const NumEffectState& state, int king) {
  OpenMidEndingEval scratch(state);
  // Both entries start from zero before King25EffectEach::eval fills them. The scratch object
  // keeps the caller's object untouched.
  scratch.king25_effect_each[0] = scratch.king25_effect_each[1] = MultiInt();
  King25EffectEach::eval(state, scratch);
  return scratch.king25_effect_each[king];
}

MultiInt sideBlocked(const NumEffectState& state, const OpenMidEndingEval& eval, Player king) {
  return KingBothSidesBlocked::eval(state, eval, king) + KingSideBlockedXY::eval(state, eval, king) +
         KingSideBlockedX::eval(state, eval, king);
}

MultiInt pinnedRelative(const NumEffectState& state) {
  // Only pinned pieces still on the board are passed, one mask per side.
  return PieceKingRelative::eval(state, state.pinMask(BLACK) & state.onBoardMask(BLACK),
                                 state.pinMask(WHITE) & state.onBoardMask(WHITE));
}

TEST_F(EvalBreakdownTest, EachTermIsItsFamilysOwnEvaluation) {
  using Reported = std::function<StageLanes(const EvalBreakdown&)>;
  using Reference = std::function<MultiInt(const NumEffectState&, const OpenMidEndingEval&)>;
  struct Term {
    const char* name;
    Reported reported;
    Reference reference;
    bool seenNonZero = false;
  };
  // This turns a pointer to a StageLanes member into a reader of that member from a record.
  auto field = [](StageLanes EvalBreakdown::*lanes) -> Reported { return [=](auto& r) { return r.*lanes; }; };
  std::vector<Term> terms = {
      {"king_table_value", field(&EvalBreakdown::king_table_value),
       [](auto& s, auto& e) { return KingTableValue::eval(s, e); }},
      {"piece_stand_value", field(&EvalBreakdown::piece_stand_value),
       [](auto& s, auto& e) { return PieceStandValue::eval(s, e); }},
      {"pawn_drop", field(&EvalBreakdown::pawn_drop), [](auto& s, auto& e) { return PawnDrop::eval(s, e); }},
      {"ptypex", field(&EvalBreakdown::ptypex), [](auto& s, auto& e) { return Ptypex::eval(s, e); }},
      {"ptypey", field(&EvalBreakdown::ptypey), [](auto& s, auto& e) { return Ptypey::eval(s, e); }},
      {"king25_effect_each BLACK", [](auto& r) { return r.king25_effect_each[0]; },
       [](auto& s, auto&) { return effectEach(s, 0); }},
      {"king25_effect_each WHITE", [](auto& r) { return r.king25_effect_each[1]; },
       [](auto& s, auto&) { return effectEach(s, 1); }},
      {"pawn_shortage", field(&EvalBreakdown::pawn_shortage),
       [](auto& s, auto& e) { return PawnShortage::eval(s, e); }},
      {"gold_retreat_blocked", field(&EvalBreakdown::gold_retreat_blocked),
       [](auto& s, auto& e) { return GoldRetreatBlocked::eval(s, e); }},
      {"knight_blocked", field(&EvalBreakdown::knight_blocked),
       [](auto& s, auto& e) { return KnightBlocked::eval(s, e); }},
      {"king_side_blocked BLACK", [](auto& r) { return r.king_side_blocked[0]; },
       [](auto& s, auto& e) { return sideBlocked(s, e, BLACK); }},
      {"king_side_blocked WHITE", [](auto& r) { return r.king_side_blocked[1]; },
       [](auto& s, auto& e) { return sideBlocked(s, e, WHITE); }},
      {"pinned_piece_king_relative", field(&EvalBreakdown::pinned_piece_king_relative),
       [](auto& s, auto&) { return pinnedRelative(s); }},
      {"all_golds", field(&EvalBreakdown::all_golds), [](auto& s, auto& e) { return AllGolds::eval(s, e); }},
      {"king_in_corner", field(&EvalBreakdown::king_in_corner),
       [](auto& s, auto& e) { return KingInCorner::eval(s, e); }},
      {"non_pawn_stand_count", field(&EvalBreakdown::non_pawn_stand_count),
       [](auto& s, auto& e) { return NonPawnStandCount::eval(s, e); }},
  };
  for (const NumEffectState& state : samplePositions()) {
    OpenMidEndingEval eval(state);
    const EvalBreakdown record = eval.breakdown(state);
    for (Term& term : terms) {
      // The reference runs on a fresh object rather than on `eval`, so nothing breakdown changed
      // in `eval` can feed its own reference.
      const StageLanes expected = lanes(term.reference(state, OpenMidEndingEval(state)));
      ASSERT_EQ(term.reported(record), expected) << term.name << " in " << state;
      // A term that is zero on every sampled position would pass the comparison trivially. The
      // flag lets the check at the end catch that.
      term.seenNonZero |= expected != StageLanes();
    }
  }
  for (const Term& term : terms) EXPECT_TRUE(term.seenNonZero) << term.name << " is zero throughout the sample";
}

// The side's effects on the squares of the 5 x 5 area around `king` and its pieces with such an
// effect, capped at 127 and 16, as 128 x pieces + effects; counted square by square here.
int areaCountIndex(const NumEffectState& state, Player side, Player king) {
  // The area is the 5 × 5 square clipped to files and ranks 1 to 9, so a king on an edge or in a
  // corner has fewer squares.
  const Position k = state.kingSquareOf(king);
  int effects = 0;
  PieceMask pieces;
  for (int x = std::max(k.x() - 2, 1); x <= std::min(k.x() + 2, 9); ++x)
    for (int y = std::max(k.y() - 2, 1); y <= std::min(k.y() + 2, 9); ++y) {
      effects += state.countEffect(side, Position(x, y));
      pieces |= state.attackersOf(side, Position(x, y));
    }
  // For example, 3 pieces with 7 effects give 128 × 3 + 7 = 391. The largest value is 128 × 16 +
  // 127 = 2175, so each rank's block in the King25EffectBothY tables spans 2176 entries.
  return 128 * std::min(pieces.countBit(), 16) + std::min(effects, 127);
}

int ownerRank(const NumEffectState& state, Player king) {
  const int y = state.kingSquareOf(king).y();
  // BLACK's king on rank 9 and WHITE's on rank 1 both give 8, so the index is the same for either
  // colour on the turned board.
  return king == BLACK ? y - 1 : 9 - y;
}

// Player P attacking the other king and defending its own, through the four tables.
int kingAreaSide(const NumEffectState& state, Player p) {
  const Player other = alt(p);
  const int a = areaCountIndex(state, p, other), d = areaCountIndex(state, p, p);
  // Attack counts are around the other king and take that king's rank; defence counts are around
  // p's own king and take its rank.
  return King25EffectBoth::attack[a] + King25EffectBothY::attack[2176 * ownerRank(state, other) + a] +
         King25EffectBoth::defense[d] + King25EffectBothY::defense[2176 * ownerRank(state, p) + d];
}

TEST_F(EvalBreakdownTest, TheKingAreaTermFollowsTheCountTables) {
  const std::vector<NumEffectState> positions = samplePositions();
  for (const NumEffectState& state : positions)
    ASSERT_EQ(OpenMidEndingEval(state).breakdown(state).king25_effect_both, 0) << state;

  Weights both(King25EffectBoth::WEIGHTS), bothY(King25EffectBothY::WEIGHTS);
  test::fillRandom(both, SEED);
  test::fillRandom(bothY, SEED + 1);
  King25EffectBoth::setUp(both);
  King25EffectBothY::setUp(bothY);
  int nonZero = 0;
  for (const NumEffectState& state : positions) {
    SCOPED_TRACE(::testing::PrintToString(state));
    OpenMidEndingEval eval(state);
    // Stale numbers are rebuilt before the tables are read.
    eval.king25_attack[0] = eval.king25_defense[1] = King25Count{};
    const int term = eval.breakdown(state).king25_effect_both;
    // The term is BLACK's attack and defence minus WHITE's, each through all four tables.
    EXPECT_EQ(term, kingAreaSide(state, BLACK) - kingAreaSide(state, WHITE));
    const NumEffectState turned(test::flipped(state));
    // The turned board exchanges the colours, so the same tables give the opposite sign.
    EXPECT_EQ(OpenMidEndingEval(turned).breakdown(turned).king25_effect_both, -term);
    nonZero += term != 0;
  }
  // This makes sure the random tables reach at least one position, so the equalities above are not
  // all 0 = 0.
  EXPECT_GT(nonZero, 0);
}

// With no progress maximum there is no range to report the progress in; the record must not
// divide by it.
class EvalBreakdownNoDataTest : public test::LearnedDataTest {};

TEST_F(EvalBreakdownNoDataTest, NoProgressRangeReportsZero) {
  const NumEffectState state = test::position("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
  OpenMidEndingEval eval(state);
  const EvalBreakdown record = eval.breakdown(state);
  // Nothing is loaded in this fixture, and the record on the initial position is expected to carry
  // progress16 and value both as 0.
  EXPECT_EQ(record.progress16, 0);
  EXPECT_EQ(record.value, 0);
}

}  // namespace
}  // namespace zuk::eval::ml

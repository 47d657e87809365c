// The learned evaluation object: its blend, cache, piece values, counters, field dump and update
// after a move, and the differential check of updates against fresh constructions.
#include "eval/ml/open_mid_ending_eval.h"

#include "eval/ml/evaluation_harness.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/learned_data_fixture.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::TemporaryDirectory;

// Wraps the fixture's SFEN reader into the effect-aware state the evaluator is built from. The
// expected counts in the counter tests show that pieces the SFEN leaves out end up in WHITE's
// hand; with the hand given as "-", WHITE holds all of them.
NumEffectState positionOpenMidEndingEval(const std::string& sfen) {
  return NumEffectState(test::stateFromSfen(sfen, WHITE));
}

// The evaluator's per-player arrays are indexed with these: BLACK's entry at 0 and WHITE's at 1.
// The update test gets the same indices from playerToIndex.
constexpr int OPEN_MID_ENDING_EVAL_BLACK_INDEX = 0;
constexpr int OPEN_MID_ENDING_EVAL_WHITE_INDEX = 1;

// With h = M / 2, q = M / 4 and p = clamp(raw, 0, M - 2) / 2, the rows below give two formulas.
// For p < q the score is h I + 2p S1 + 2(q - p) S0; otherwise it is h I + 2(h - p) S1 + 2(p - q)
// S2. Trace M = 100, raw 40: p = 20, so 50 + 40 x 100 + 10 x 1000.
TEST(OpenMidEndingEvalBlendTest, WeighsTheStagesByProgressAndTheIntegerTermsByHalfTheMaximum) {
  struct Case {
    int maxProgress, raw, integers;
    MultiInt stages;
    int expected;
    const char* why;
  } const cases[] = {
      {100, 40, 1, {1000, 100, 10}, 50 + 40 * 100 + 10 * 1000, "p = 20 < q = 25: 50 I + 40 S1 + 10 S0"},
      {100, 50, 1, {1000, 100, 10}, 50 + 50 * 100, "p = q takes the second formula"},
      {101, 40, 1, {1000, 100, 10}, 50 + 40 * 100 + 10 * 1000, "odd M uses M / 2"},
      {100, 98, 1, {1000, 100, 10}, 50 + 2 * 100 + 48 * 10, "raw M - 2 gives p = 49"},
      {100, 5000, 1, {1000, 100, 10}, 50 + 2 * 100 + 48 * 10, "raw above M - 2 gives p = 49"},
      {100, 0, 1, {1000, 100, 10}, 50 + 50 * 1000, "raw 0: h I + 2q S0"},
      {100, -7, 1, {1000, 100, 10}, 50 + 50 * 1000, "negative raw counts as 0"},
      {0, 40, 7, {1, 2, 3}, 0, "M = 0 gives 0"},
      {6, 0, -1, {0, 5, 5}, -4, "-3 becomes -4"},
      {6, 0, 1, {1, 5, 5}, 4, "5 becomes 4"},
      {100, 50, 1 << 30, {0, 0, 0}, INT_MIN, "50 x 2^30 wraps in 32 bits"},
  };
  // Each row reports its own explanation on failure. In the M = 6 rows, 3 I + 2 S0 comes to 5 and
  // -3, and the expected results 4 and -4 show an odd total lowered to the even value below.
  for (const Case& c : cases)
    EXPECT_EQ(OpenMidEndingEval::blend(c.maxProgress, c.raw, c.integers, c.stages), c.expected) << c.why;
}

// Fixture that writes seeded generated weight and progress files into a fresh temporary directory,
// then loads both into the evaluator's tables.
class OpenMidEndingEvalTest : public test::LearnedDataTest {
 protected:
  // An ASSERT failure inside this helper returns from the helper only, so the calling test carries
  // on with whatever tables were loaded before.
  void loadGenerated(GeneratedDataMode mode) {
    GeneratedDataOptions options;
    options.mode = mode;
    options.seed = 32;
    options.maxProgress = 1000;
    // In Material mode M = 32, so h = 16 and q = 8. At progress 0 a score is 16 I + 16 S0, which
    // is why the tests below expect sixteen times the material.
    if (mode == GeneratedDataMode::Material) options.maxProgress = 32;
    generateLearnedData(directory_.path(), options);
    ASSERT_TRUE(OpenMidEndingEval::load(directory_.file("data/test-eval.txt")));
    ASSERT_TRUE(NewProgress::load(directory_.file("data/test-progress.txt")));
  }

  TemporaryDirectory directory_;
};

// The file gives the king 5000, yet its value comes out as 12800, which is 100 times the file's
// pawn weight of 128. WHITE's values are the negatives of BLACK's, and gold keeps the file's zero.
TEST_F(OpenMidEndingEvalTest, TheKingKeepsItsOwnValueWhateverTheFileHolds) {
  // Start from a file whose integer weights are all zero, then set only the pawn and king entries.
  std::string text = test::zeroWeightText(OpenMidEndingEval::FILE_INTEGERS);
  test::replaceInteger(text, PAWN, "128");
  test::replaceInteger(text, KING, "5000");
  test::writeFile(directory_.file("eval.txt"), text);
  ASSERT_TRUE(OpenMidEndingEval::load(directory_.file("eval.txt")));
  EXPECT_EQ(OpenMidEndingEval::pieceValue(newPtypeO(BLACK, KING)), 12800);
  EXPECT_EQ(OpenMidEndingEval::pieceValue(newPtypeO(WHITE, KING)), -12800);
  EXPECT_EQ(OpenMidEndingEval::pieceValue(newPtypeO(BLACK, PAWN)), 128);
  EXPECT_EQ(OpenMidEndingEval::pieceValue(newPtypeO(WHITE, PAWN)), -128);
  EXPECT_EQ(OpenMidEndingEval::pieceValue(newPtypeO(BLACK, GOLD)), 0);
}

// Material counts BLACK's pieces as positive and WHITE's as negative, so the start position gives
// 0 for both the material and the full score.
TEST_F(OpenMidEndingEvalTest, MaterialOnTheClassicScale) {
  loadGenerated(GeneratedDataMode::Material);
  EXPECT_EQ(OpenMidEndingEval::materialValue(NumEffectState()), 0);
  EXPECT_EQ(OpenMidEndingEval(NumEffectState()).value(), 0);
  // WHITE's rook captured and held by BLACK: two rooks of 1216 each for BLACK, a pawn's worth of
  // 16 per unit.
  const NumEffectState state =
      positionOpenMidEndingEval("lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b R 1");
  // BLACK holds one rook more than at the start and WHITE one fewer: +1216 twice.
  EXPECT_EQ(OpenMidEndingEval::materialValue(state), 2432);
  const OpenMidEndingEval eval(state);
  EXPECT_EQ(eval.material_value, 2432);
  // 16 x 2432 = 38912, the material weighed by h = 16.
  EXPECT_EQ(eval.value(), 38912);
}

// The cache test relies on value() storing its result and on update() setting the cache back to
// INVALID_CACHE.
TEST_F(OpenMidEndingEvalTest, TheScoreIsCachedUntilTheNextChange) {
  loadGenerated(GeneratedDataMode::Material);
  NumEffectState state;
  OpenMidEndingEval eval(state);
  // A freshly built object has not computed its score yet.
  EXPECT_EQ(eval.cached_value, OpenMidEndingEval::INVALID_CACHE);
  EXPECT_EQ(eval.value(), 0);
  // Writing a field directly does not invalidate the cache, so the stale 0 is still returned.
  eval.material_value = 100;
  EXPECT_EQ(eval.value(), 0) << "the cache answers";
  // makeUnmakeMove runs the callback while the move is on the board and undoes it afterwards. The
  // update therefore sees the position after the pass, and the hand-set material of 100 then
  // scores 16 x 100 = 1600.
  state::makeUnmakeMove(state, Move::makePass(BLACK), [&](Position) { eval.update(state, Move::makePass(BLACK)); });
  EXPECT_EQ(eval.value(), 1600) << "an update clears the cache";
  const Move move = record::usi::strToMove("7g7f", state);
  // The state is back at the start after the unmake, so 7g7f is parsed from there. The value
  // cached on the line above must not survive the update.
  state::makeUnmakeMove(state, move, [&](Position) { eval.update(state, move); });
  EXPECT_EQ(eval.cached_value, OpenMidEndingEval::INVALID_CACHE);
}

// The score reads the per-player entries piece_stand_turn, non_pawn_attacked and
// non_pawn_attacked_ptype at the index of the side to move only.
TEST_F(OpenMidEndingEvalTest, TheScoreReadsTheSideToMovesEntries) {
  loadGenerated(GeneratedDataMode::Material);
  NumEffectState state;
  OpenMidEndingEval eval(state);
  // Progress 0: the score is 16 I + 16 S0.
  eval.piece_stand_turn[OPEN_MID_ENDING_EVAL_BLACK_INDEX] = MultiInt(1, 0, 0);
  // These WHITE entries are ignored while BLACK is to move: only BLACK's piece_stand_turn of 1
  // counts, giving 16 x 1 = 16.
  eval.non_pawn_attacked[OPEN_MID_ENDING_EVAL_WHITE_INDEX] = MultiInt(10, 0, 0);
  eval.non_pawn_attacked_ptype[OPEN_MID_ENDING_EVAL_WHITE_INDEX] = MultiInt(100, 0, 0);
  EXPECT_EQ(eval.value(), 16);
  // A copy taken before the pass; its turn is then set by hand so that every other field can be
  // compared with the updated object.
  OpenMidEndingEval before = eval;
  const Move pass = Move::makePass(BLACK);
  state::makeUnmakeMove(state, pass, [&](Position) { eval.update(state, pass); });
  EXPECT_EQ(eval.turn, WHITE);
  before.turn = WHITE;
  EXPECT_EQ(firstDifference(eval, before, state), "") << "a pass changes the side to move only";
  // With WHITE to move, 10 + 100 from WHITE's entries gives 16 x 110 = 1760.
  EXPECT_EQ(eval.value(), 1760);
  state::makeUnmakeMove(state, Move::makePass(WHITE), [&](Position) { eval.update(state, Move::makePass(WHITE)); });
  EXPECT_EQ(eval.value(), 16) << "two passes restore the score";
}

// estimateAfterMove predicts the score after a move without playing it. These rows show that it
// changes the material term only and leaves the stage sum as it is.
TEST_F(OpenMidEndingEvalTest, EstimateAfterMoveChangesTheMaterialOnly) {
  loadGenerated(GeneratedDataMode::Material);
  // Progress 0, h = 16: the estimate is 16 S0 + 16 m, with S0 = 3 set by hand.
  struct Case {
    const char* sfen;
    const char* move;
    // Change in material the move causes. For a capture this is the captured piece leaving one
    // side plus its unpromoted form joining the mover's hand, and for a promotion it is the rise
    // from 1216 to 1664.
    int material;
  } const cases[] = {
      {"4k4/9/9/9/4r4/9/9/4R4/4K4 b - 1", "5h5e", 2 * 1216},
      {"4k4/9/9/9/4r4/9/9/4R4/4K4 w - 1", "5e5h+", -2 * 1216 - (1664 - 1216)},
      {"4k4/9/4+r4/9/9/9/9/4R4/4K4 b - 1", "5h5c+", (1664 - 1216) + 1216 + 1664},
      {"4k4/9/9/9/9/9/9/4R4/4K4 b - 1", "5h5b", 0},
  };
  // Row 2, WHITE's rook takes on 5h and promotes: BLACK loses a rook, WHITE gains one in hand and
  // gains 1664 - 1216 on the promotion, all on the negative side.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.sfen) + " " + c.move);
    const NumEffectState state = positionOpenMidEndingEval(c.sfen);
    OpenMidEndingEval eval(state);
    // Only the opening lane of the stage values counts at progress 0, and it is contributed here
    // as 3, giving 16 x 3.
    eval.recalculated_stage_value = MultiInt(3, 1000, 1000);
    const int m = eval.material_value + c.material;
    EXPECT_EQ(eval.estimateAfterMove(state, record::usi::strToMove(c.move, state)), 16 * 3 + 16 * m);
    // Estimating does not fill the cache.
    EXPECT_EQ(eval.cached_value, OpenMidEndingEval::INVALID_CACHE);
    // A pass changes no material, so its estimate equals the current score.
    EXPECT_EQ(eval.estimateAfterMove(state, Move::makePass(state.turn())), eval.value());
  }
}

// Slot k of gold_silver_near_king_count holds the count at distance k + 1. For BLACK, 5h fills
// slot 0, 4g slot 1 and 2g slot 2.
TEST(OpenMidEndingEvalCountersTest, GoldsAndSilversNearTheirKing) {
  // BLACK's king on 5i: a gold three files and two ranks away (2g) counts at distance 3, one two
  // files and three ranks away (3f) does not; a promoted silver on 4g counts at 2, a silver on
  // 5h at 1. WHITE's gold on 6b is next to WHITE's king.
  const NumEffectState state = positionOpenMidEndingEval("4k4/3g5/9/9/9/6G2/5+S1G1/4S4/4K4 b - 1");
  const OpenMidEndingEval eval(state);
  const int black[3] = {1, 1, 1};
  const int white[3] = {1, 0, 0};
  EXPECT_TRUE(std::equal(black, black + 3, eval.gold_silver_near_king_count[OPEN_MID_ENDING_EVAL_BLACK_INDEX]));
  EXPECT_TRUE(std::equal(white, white + 3, eval.gold_silver_near_king_count[OPEN_MID_ENDING_EVAL_WHITE_INDEX]));
  // Only BLACK's unpromoted golds on 3f and 2g are counted; the promoted silver does not raise
  // this count.
  EXPECT_EQ(eval.black_gold_count, 2);
  // BLACK's own pawns only; the 18 pawns in WHITE's hand do not count.
  EXPECT_EQ(eval.black_pawn_count, 0);
  EXPECT_EQ(eval.black_major_count, 0);

  // Type counts: BLACK has its four pieces on the board; WHITE the rest, one gold on the board.
  int blackCount[PTYPE_SIZE] = {}, whiteCount[PTYPE_SIZE] = {}, whiteBoard[PTYPE_SIZE] = {};
  blackCount[GOLD] = 2, blackCount[SILVER] = 1, blackCount[PSILVER] = 1;
  whiteCount[GOLD] = 2, whiteCount[SILVER] = 2, whiteCount[PAWN] = 18, whiteCount[KNIGHT] = 4;
  whiteCount[LANCE] = 4, whiteCount[BISHOP] = 2, whiteCount[ROOK] = 2;
  whiteBoard[GOLD] = 1;
  for (int t = 0; t < PTYPE_SIZE; ++t) {
    EXPECT_EQ(eval.ptype_count[OPEN_MID_ENDING_EVAL_BLACK_INDEX][t], blackCount[t]) << t;
    EXPECT_EQ(eval.ptype_board_count[OPEN_MID_ENDING_EVAL_BLACK_INDEX][t], blackCount[t]) << t;
    EXPECT_EQ(eval.ptype_count[OPEN_MID_ENDING_EVAL_WHITE_INDEX][t], whiteCount[t]) << t;
    EXPECT_EQ(eval.ptype_board_count[OPEN_MID_ENDING_EVAL_WHITE_INDEX][t], whiteBoard[t]) << t;
  }
  // Bit t + 16 for BLACK's type t, bit t for WHITE's; kings left out.
  std::uint32_t mask = (1u << (GOLD + 16)) | (1u << (SILVER + 16)) | (1u << (PSILVER + 16));
  for (Ptype t : {GOLD, SILVER, PAWN, KNIGHT, LANCE, BISHOP, ROOK}) mask |= 1u << t;
  EXPECT_EQ(eval.ptypeo_mask, mask);
  // Pawns are left out of this count: WHITE's 15 comes from gold, silvers, knights, lances,
  // bishops and rooks in hand.
  EXPECT_EQ(eval.non_pawn_stand_count[OPEN_MID_ENDING_EVAL_BLACK_INDEX], 0);
  EXPECT_EQ(eval.non_pawn_stand_count[OPEN_MID_ENDING_EVAL_WHITE_INDEX], 1 + 2 + 4 + 4 + 2 + 2);
}

// pawn_y[player][file - 1] holds the rank of that player's unpromoted pawn on the file, and 0
// where there is none.
TEST(OpenMidEndingEvalCountersTest, PawnFilesOwnersAndHands) {
  // BLACK: pawns on 7e and 9g, a promoted pawn on 1d, a bishop in hand; WHITE: a pawn on 5c.
  const NumEffectState state = positionOpenMidEndingEval("4k4/9/4p4/8+P/2P6/9/P8/9/4K4 b B 1");
  const OpenMidEndingEval eval(state);
  int black[9] = {}, white[9] = {};
  // The promoted pawn on 1d leaves file 1 at 0 for BLACK.
  black[7 - 1] = 5, black[9 - 1] = 7, white[5 - 1] = 3;
  EXPECT_TRUE(std::equal(black, black + 9, eval.pawn_y[OPEN_MID_ENDING_EVAL_BLACK_INDEX]));
  EXPECT_TRUE(std::equal(white, white + 9, eval.pawn_y[OPEN_MID_ENDING_EVAL_WHITE_INDEX]));
  // Two pawns plus the promoted pawn give 3, so a promoted pawn still counts here.
  EXPECT_EQ(eval.black_pawn_count, 3);
  // The bishop in hand counts as a major piece even though it is not on the board.
  EXPECT_EQ(eval.black_major_count, 1);
  EXPECT_EQ(eval.non_pawn_stand_count[OPEN_MID_ENDING_EVAL_BLACK_INDEX], 1);
  EXPECT_EQ(eval.turn, BLACK);
  EXPECT_EQ(OpenMidEndingEval(positionOpenMidEndingEval("4k4/9/9/9/9/9/9/9/4K4 w - 1")).turn, WHITE);
}

// The masks hold one bit per piece number, the number that boardWord reports for the piece on a
// square.
TEST(OpenMidEndingEvalCountersTest, AttackedAndPinnedPieceMasks) {
  // WHITE's rooks on 7a and 5a attack BLACK's pawn on 7e and promoted pawn on 5e; WHITE's bishop
  // on 1e pins BLACK's gold on 3g against BLACK's king on 4h.
  const NumEffectState state = positionOpenMidEndingEval("k1r1r4/9/9/9/2P1+P3b/9/6G2/5K3/9 b - 1");
  const OpenMidEndingEval eval(state);
  const int pawn = state.boardWord(Position(7, 5)).number();
  const int promoted = state.boardWord(Position(5, 5)).number();
  const int gold = state.boardWord(Position(3, 7)).number();
  EXPECT_TRUE(eval.effected_mask[OPEN_MID_ENDING_EVAL_WHITE_INDEX].test(pawn));
  EXPECT_TRUE(eval.effected_mask[OPEN_MID_ENDING_EVAL_WHITE_INDEX].test(promoted));
  // The pawn is attacked, as the line above shows, but it is not set in the non-pawn mask.
  EXPECT_FALSE(eval.non_pawn_effected_mask[OPEN_MID_ENDING_EVAL_WHITE_INDEX].test(pawn))
      << "an unpromoted pawn is left out";
  EXPECT_TRUE(eval.non_pawn_effected_mask[OPEN_MID_ENDING_EVAL_WHITE_INDEX].test(promoted));
  // Only BLACK's gold, pinned between the bishop and BLACK's king, is set in BLACK's pin mask.
  EXPECT_EQ(eval.pin_mask[OPEN_MID_ENDING_EVAL_BLACK_INDEX], PieceMask(std::uint64_t{1} << gold));
  EXPECT_TRUE(eval.pin_mask[OPEN_MID_ENDING_EVAL_WHITE_INDEX].none());
}

// printFeatures writes to stderr the opening lane of each field in a fixed order. It prints the
// two king25_effect_each entries as one sum and the turn-indexed fields at the side to move.
TEST(OpenMidEndingEvalPrintTest, PrintsTheOpeningLaneOfEachPrintedField) {
  OpenMidEndingEval eval{NumEffectState()};
  eval.turn = WHITE;
  MultiInt* fields[] = {&eval.king_table_value,
                        &eval.piece_stand_value,
                        &eval.ptypex,
                        &eval.ptypey,
                        &eval.rook_mobility,
                        &eval.bishop_mobility,
                        &eval.lance_mobility,
                        &eval.rook_effect,
                        &eval.bishop_effect,
                        &eval.piece_stand_combination,
                        &eval.rook_pawn,
                        &eval.pawn_drop,
                        &eval.piece_stand_y,
                        &eval.knight_check,
                        &eval.pawn_advance,
                        &eval.pawn_ptypeo,
                        &eval.promoted_minor_piece,
                        &eval.nosupport,
                        &eval.ptype_yy,
                        &eval.king3pieces,
                        &eval.bishop_head,
                        &eval.knight_head,
                        &eval.rook_promote_defense,
                        &eval.ptype_count_value,
                        &eval.lance_effect_piece,
                        &eval.ptype_y_pawn_y,
                        &eval.bishop_and_king,
                        &eval.recalculated_stage_value};
  int n = 1;
  // Each field gets its position in the list as its opening lane, so a field printed out of order
  // or left out changes the expected numbers.
  for (MultiInt* f : fields) *f = MultiInt(n++, 1000, 1000);
  // -300 + 100 gives the combined -200 in the output.
  eval.king25_effect_each[OPEN_MID_ENDING_EVAL_BLACK_INDEX] = MultiInt(-300, 1000, 1000);
  eval.king25_effect_each[OPEN_MID_ENDING_EVAL_WHITE_INDEX] = MultiInt(100, 1000, 1000);
  // Since turn is WHITE, the 999 stored at BLACK's index must not appear in the output.
  eval.piece_stand_turn[OPEN_MID_ENDING_EVAL_BLACK_INDEX] = MultiInt(999, 0, 0);
  eval.piece_stand_turn[OPEN_MID_ENDING_EVAL_WHITE_INDEX] = MultiInt(-12, 0, 0);
  eval.non_pawn_attacked[OPEN_MID_ENDING_EVAL_WHITE_INDEX] = MultiInt(-21, 0, 0);
  eval.non_pawn_attacked_ptype[OPEN_MID_ENDING_EVAL_WHITE_INDEX] = MultiInt(-22, 0, 0);
  test::StderrCapture capture;
  eval.printFeatures();
  EXPECT_EQ(capture.text(),
            "  king_table_value[0] 1\n"
            "  piece_stand_value[0] 2\n"
            "  king25_effect_each[BLACK][0] + king25_effect_each[WHITE][0] -200\n"
            "  ptypex[0] 3\n"
            "  ptypey[0] 4\n"
            "  rook_mobility[0] 5\n"
            "  bishop_mobility[0] 6\n"
            "  lance_mobility[0] 7\n"
            "  rook_effect[0] 8\n"
            "  bishop_effect[0] 9\n"
            "  piece_stand_combination[0] 10\n"
            "  piece_stand_turn[turn][0] -12\n"
            "  rook_pawn[0] 11\n"
            "  pawn_drop[0] 12\n"
            "  piece_stand_y[0] 13\n"
            "  knight_check[0] 14\n"
            "  pawn_advance[0] 15\n"
            "  pawn_ptypeo[0] 16\n"
            "  promoted_minor_piece[0] 17\n"
            "  nosupport[0] 18\n"
            "  non_pawn_attacked[turn][0] -21\n"
            "  non_pawn_attacked_ptype[turn][0] -22\n"
            "  ptype_yy[0] 19\n"
            "  king3pieces[0] 20\n"
            "  bishop_head[0] 21\n"
            "  knight_head[0] 22\n"
            "  rook_promote_defense[0] 23\n"
            "  ptype_count_value[0] 24\n"
            "  lance_effect_piece[0] 25\n"
            "  ptype_y_pawn_y[0] 26\n"
            "  bishop_and_king[0] 27\n"
            "  recalculated_stage_value[0] 28\n");
}

// The object after `usi` played on `sfen` (or on its flipped positionOpenMidEndingEval, for WHITE), checked
// against a fresh construction.
struct OpenMidEndingEvalUpdated {
  // Built from the position before the move; it is not updated.
  OpenMidEndingEval before;
  // Starts equal to before and receives update().
  OpenMidEndingEval after;
};

// The move is parsed on the unflipped position and then flipped along with it. The WHITE run
// therefore plays the mirror of the same move, and each check can be written once with fileIndex
// and rank.
OpenMidEndingEvalUpdated updatedAfterOpenMidEndingEval(const std::string& sfen, const std::string& usi, Player mover) {
  state::SimpleState simple = test::stateFromSfen(sfen, WHITE);
  Move move = record::usi::strToMove(usi, simple);
  if (mover == WHITE) {
    simple = test::flipped(simple);
    move = test::flipped(move);
  }
  NumEffectState state(simple);
  OpenMidEndingEvalUpdated result{OpenMidEndingEval(state), OpenMidEndingEval(state)};
  state::makeUnmakeMove(state, move, [&](Position) {
    result.after.update(state, move);
    // The fresh construction must happen while the move is still on the board, so the comparison
    // sits inside the callback rather than after makeUnmakeMove returns.
    EXPECT_EQ(firstDifference(result.after, OpenMidEndingEval(state), state), "") << usi << " " << mover;
  });
  return result;
}

// A file index (file - 1) as the mover sees it.
int fileIndex(Player mover, int file) { return (mover == BLACK ? file : 10 - file) - 1; }
// A rank as the mover sees it.
int rank(Player mover, int y) { return mover == BLACK ? y : 10 - y; }

// Each check receives the mover, the mover's array index and the opponent's, and runs twice: once
// for BLACK and once for the flipped position played by WHITE.
TEST(OpenMidEndingEvalUpdateTest, CountersFollowCapturesPromotionsAndKingMoves) {
  struct Case {
    const char* sfen;
    const char* move;  // by BLACK; the flipped fixture plays it for WHITE
    std::function<void(const OpenMidEndingEvalUpdated&, Player, int, int)> check;  // mover, its index, the other's
    const char* what;
  } const cases[] = {
      {"4k4/9/8p/4p4/4P4/9/9/9/4K4 b - 1", "5e5d",
       [](const OpenMidEndingEvalUpdated& u, Player p, int me, int them) {
         EXPECT_EQ(u.after.pawn_y[them][fileIndex(p, 5)], 0);
         EXPECT_EQ(u.after.pawn_y[them][fileIndex(p, 1)], rank(p, 3));
         EXPECT_EQ(u.after.pawn_y[me][fileIndex(p, 5)], rank(p, 4));
         // black_pawn_count includes pawns in hand: a capture by BLACK raises it by one, and the
         // mirrored capture by WHITE takes one of BLACK's pawns.
         EXPECT_EQ(u.after.black_pawn_count - u.before.black_pawn_count, p == BLACK ? 1 : -1);
       },
       "a captured pawn clears its file"},
      {"4k4/9/8p/4+p4/4P4/9/9/9/4K4 b - 1", "5e5d",
       [](const OpenMidEndingEvalUpdated& u, Player p, int me, int them) {
         // A promoted pawn never appears in pawn_y, so only the owner count moves when it is
         // captured and goes to hand as a pawn.
         EXPECT_EQ(u.after.pawn_y[them][fileIndex(p, 1)], rank(p, 3));
         EXPECT_EQ(u.after.pawn_y[me][fileIndex(p, 5)], rank(p, 4));
         EXPECT_EQ(u.after.black_pawn_count - u.before.black_pawn_count, p == BLACK ? 1 : -1);
       },
       "a captured promoted pawn changes the owner count only"},
      {"9/9/4K4/5S3/9/9/9/9/k8 b - 1", "4d4c+",
       [](const OpenMidEndingEvalUpdated& u, Player, int me, int) {
         EXPECT_EQ(u.before.gold_silver_near_king_count[me][0], 1);
         EXPECT_EQ(u.after.gold_silver_near_king_count[me][0], 1);
       },
       "a promoted silver stays near its king"},
      {"4k4/3g5/9/9/9/4G4/9/9/4K4 b - 1", "5i5h",
       [](const OpenMidEndingEvalUpdated& u, Player, int me, int them) {
         // Before the king move the gold on 5f is three ranks from the king and not counted. From
         // 5h it is two away, so it enters slot 1.
         EXPECT_EQ(u.before.gold_silver_near_king_count[me][1], 0);
         EXPECT_EQ(u.after.gold_silver_near_king_count[me][1], 1);
         EXPECT_EQ(u.after.gold_silver_near_king_count[them][0], 1);
       },
       "a king move recounts the golds near it"},
      {"4k4/4g4/9/9/9/9/9/4R4/4K4 b - 1", "5h5b+",
       [](const OpenMidEndingEvalUpdated& u, Player, int, int them) {
         EXPECT_EQ(u.before.gold_silver_near_king_count[them][0], 1);
         EXPECT_EQ(u.after.gold_silver_near_king_count[them][0], 0);
         // The captured gold moves from the defender's ptype_count to the mover's hand.
         EXPECT_EQ(u.after.ptype_count[them][GOLD], u.before.ptype_count[them][GOLD] - 1);
       },
       "a captured gold leaves the defender's count"},
      {"4k4/9/9/9/9/9/9/9/4K4 b GP 1", "G*5h",
       [](const OpenMidEndingEvalUpdated& u, Player, int me, int) {
         EXPECT_EQ(u.after.gold_silver_near_king_count[me][0], 1);
         // The dropped gold leaves the hand, while the pawn that stays in hand does not affect
         // this count.
         EXPECT_EQ(u.after.non_pawn_stand_count[me], u.before.non_pawn_stand_count[me] - 1);
       },
       "a dropped gold counts near its king and leaves the hand"},
  };
  for (const Case& c : cases)
    for (Player mover : {BLACK, WHITE}) {
      SCOPED_TRACE(std::string(c.what) + (mover == BLACK ? " (BLACK)" : " (WHITE)"));
      const OpenMidEndingEvalUpdated u = updatedAfterOpenMidEndingEval(c.sfen, c.move, mover);
      c.check(u, mover, playerToIndex(mover), playerToIndex(alt(mover)));
    }
}

// A position without a king (set up by hand) counts its material alone, whether built afresh or
// reached by an update, including the update that takes a king; with both kings nothing changes.
TEST_F(OpenMidEndingEvalTest, PositionsWithoutAKingCountMaterialOnly) {
  // Round r places only BLACK's king when r % 3 == 0, only WHITE's when r % 3 == 1, and neither
  // otherwise. Every random position therefore lacks at least one king.
  loadGenerated(GeneratedDataMode::Random);
  std::mt19937 rng(45);
  int updates = 0;
  for (int round = 0; round < 40; ++round) {
    test::RandomPositionOptions options;
    options.blackKing = round % 3 == 0;
    options.whiteKing = round % 3 == 1;
    const state::SimpleState position = test::randomPosition(rng, options);
    const NumEffectState state(position);
    const OpenMidEndingEval fresh(state);
    // Without both kings the integer terms reduce to material, every stage lane is zero, and raw
    // progress is just the two opponentStand terms.
    EXPECT_EQ(fresh.integerTerms(), OpenMidEndingEval::materialValue(state)) << round;
    EXPECT_EQ(fresh.stageSum(), MultiInt()) << round;
    EXPECT_EQ(fresh.progress.rawValue(), fresh.progress.opponentStand(BLACK) + fresh.progress.opponentStand(WHITE))
        << round;
    const std::vector<Move> moves = test::bruteForceValidMoves(position);
    // Every seventh legal move is tried. Each try starts from a fresh copy of the state and of the
    // evaluator, so updates never build on one another.
    for (std::size_t i = 0; i < moves.size(); i += 7) {
      NumEffectState next(state);
      next.makeMove(moves[i]);
      OpenMidEndingEval updated = fresh;
      updated.update(next, moves[i]);
      const OpenMidEndingEval rebuilt(next);
      EXPECT_EQ(firstDifference(updated, rebuilt, next), "") << round << " " << record::usi::moveToStr(moves[i]);
      EXPECT_EQ(updated.value(), rebuilt.value()) << round;
      ++updates;
    }
  }
  // Guards against the sampling above checking too few updates to mean anything.
  EXPECT_GT(updates, 100);
  // Taking a king: the update builds the kingless position afresh.
  NumEffectState state(test::stateFromSfen("4k4/9/9/9/4R4/9/9/9/4K4 b - 1"));
  const OpenMidEndingEval before(state);
  const Move takeKing = record::usi::strToMove("5e5a", state);
  state.makeMove(takeKing);
  OpenMidEndingEval updated = before;
  updated.update(state, takeKing);
  EXPECT_EQ(firstDifference(updated, OpenMidEndingEval(state), state), "");
  EXPECT_EQ(updated.stageSum(), MultiInt());
}

// The harness returns how many updates it compared against fresh constructions, and more than 1000
// are required.
TEST_F(OpenMidEndingEvalTest, UpdatesEqualFreshConstructionsInRandomGames) {
  loadGenerated(GeneratedDataMode::Random);
  EXPECT_GT(test::expectUpdatesMatchConstruction(), 1000);
}

}  // namespace
}  // namespace zuk::eval::ml

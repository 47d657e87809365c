// The learned terms of a king's room: kings blocked at the side, kings in the corner and the
// empty squares along a king's eight lines.
#include "eval/ml/family_fixture.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/king_mobility.h"
#include "eval/ml/king_side_blocked.h"
#include "eval/ml/learned_data_fixture.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weight_file_format.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;

using test::blockNamed;
using test::clear;
using test::negated;
using test::position;

// Every table of this file is zero while a test runs.
class KingRoomTest : public test::ZeroedTablesTest {
 protected:
  void clearTables() override {
    clear(KingBothSidesBlocked::tableX);
    clear(KingBothSidesBlocked::tableXY);
    clear(KingSideBlockedXY::table);
    clear(KingSideBlockedX::table);
    clear(KingSideBlockedPattern::tableX);
    clear(KingSideBlockedPattern::table);
    clear(KingInCorner::table);
    clear(KingMobility::table);
    clear(KingMobilityWithHand::table);
    clear(KingMobilityWithHand::rookTable);
    clear(KingMobilityWithHand::bishopTable);
    clear(KingMobilityWithHand::rookBishopTable);
  }
};

MultiInt* blockedCell(const std::string& table, int index) {
  if (table == "x") return &KingSideBlockedX::table[index];
  if (table == "xy") return &KingSideBlockedXY::table[index];
  if (table == "both x") return &KingBothSidesBlocked::tableX[index];
  if (table == "both xy") return &KingBothSidesBlocked::tableXY[index];
  if (table == "pattern") return &KingSideBlockedPattern::table[index];
  throw std::logic_error("no table " + table);
}

// Every table entry a king of the fixture reads, and no other, changes its value.
TEST_F(KingRoomTest, BlockedSidesByFileRankAndPattern) {
  // Kings on 5e: free, or with own golds and silvers on both sides (only 5d and 5f open).
  const char* free = "4k4/9/9/9/4K4/9/9/9/9 b - 1";
  const char* straight = "4k4/9/9/3G1G3/3GKG3/3S1S3/9/9/9 b - 1";
  // A king on 7e blocked on its left (8d, 8e, 8f) with 6d closed too, and its mirror image on 3e
  // blocked on its right (2d, 2e, 2f) with 4d closed: the same fx 2, s 1, b 0 and pattern 4.
  const char* left7 = "4k4/9/9/1G1G5/1GK6/1G7/9/9/9 b - 1";
  const char* right3 = "4k4/9/9/5G1G1/6KG1/7G1/9/9/9 b - 1";
  struct Case {
    const char* sfen;  // about BLACK's king; the flipped fixture checks WHITE's
    const char* table;
    int index;
    int expected;
    const char* why;
  } const cases[] = {
      {free, "x", 4, 0, "liberties on both sides"},
      {free, "pattern", 45 * 1 + 5 * 4 + 4, 0, "no pattern either"},
      {straight, "both x", 4, 1, "blocked on both sides, fx 4"},
      {straight, "both xy", 5 * 4 + 4, 1, "rank 4, fx 4"},
      {straight, "x", 5 * 0 + 4, 1, "the left side: s 0"},
      {straight, "x", 5 * 1 + 4, 1, "the right side: s 1"},
      {straight, "xy", 9 * (5 * 0 + 4) + 4, 1, "left by rank"},
      {straight, "xy", 9 * (5 * 1 + 4) + 4, 1, "right by rank"},
      {straight, "pattern", 45 * 13 + 5 * 4 + 4, 1, "left: b 1, front open, UR and R closed"},
      {straight, "pattern", 45 * 12 + 5 * 4 + 4, 1, "right: b 0, UL and L closed"},
      {left7, "x", 5 * 1 + 2, 1, "file 7 on the left"},
      {right3, "x", 5 * 1 + 2, 1, "file 3 on the right"},
      {left7, "xy", 9 * (5 * 1 + 2) + 4, 1, "file 7 by rank"},
      {right3, "xy", 9 * (5 * 1 + 2) + 4, 1, "file 3 by rank"},
      {left7, "pattern", 45 * 4 + 5 * 4 + 2, 1, "file 7: the other forward diagonal closed"},
      {right3, "pattern", 45 * 4 + 5 * 4 + 2, 1, "file 3: the same pattern"},
      {left7, "both x", 2, 0, "one side only"},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped " : " ") + c.table + ": " + c.why);
      MultiInt* cell = blockedCell(c.table, c.index);
      *cell = MultiInt(1, 0, 0);
      const NumEffectState state = position(c.sfen, flip);
      const OpenMidEndingEval eval(state);
      const int sign = flip ? -1 : 1;
      const MultiInt value = std::string(c.table) == "pattern" ? KingSideBlockedPattern::eval(state, eval)
                                                               : eval.king_side_blocked[flip ? 1 : 0];
      EXPECT_EQ(value[0], sign * c.expected);
      *cell = MultiInt();
    }
}

TEST_F(KingRoomTest, KingInTheCornerOfItsBackRank) {
  KingInCorner::table[1] = MultiInt(1, 0, 0);    // side square empty
  KingInCorner::table[2] = MultiInt(10, 0, 0);   // front square empty
  KingInCorner::table[3] = MultiInt(100, 0, 0);  // diagonal square empty
  struct Case {
    const char* sfen;  // about BLACK's king; the flipped fixture checks WHITE's
    int expected;
    const char* why;
  } const cases[] = {
      {"4k4/9/9/9/9/9/9/9/8K b - 1", 111, "1i with three empty neighbours"},
      {"4k4/9/9/9/9/9/9/9/K8 b - 1", 111, "9i"},
      {"4k4/9/9/9/9/9/9/8G/8K b - 1", 101, "a gold in front"},
      {"4k4/9/9/9/9/9/9/7g1/8K b - 1", 11, "an opponent's piece on the diagonal"},
      {"4k4/9/9/9/9/9/9/9/7SK b - 1", 110, "a silver beside it"},
      {"4k4/9/9/9/9/9/9/9/1K7 b - 1", 0, "8i is no corner"},
      {"4k4/9/9/9/9/9/9/8K/9 b - 1", 0, "1h is off the back rank"},
      {"8K/9/9/9/9/9/9/9/4k4 b - 1", 0, "1a is the opponent's corner"},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      const NumEffectState state = position(c.sfen, flip);
      EXPECT_EQ(KingInCorner::eval(state, OpenMidEndingEval(state))[0], flip ? -c.expected : c.expected);
    }
}

TEST_F(KingRoomTest, SetUpsOfTheBlockedFamilies) {
  // Per-stage blocks fill their lane; stage-major blocks fill lane by lane.
  Weights x(10), xy(90), corner(4);
  x.setValue(7, 3);
  xy.setValue(89, 4);
  corner.setValue(2, 5);
  KingSideBlockedX::setUp(x, 1);
  KingSideBlockedXY::setUp(xy, 2);
  KingInCorner::setUp(corner, 0);
  EXPECT_EQ(KingSideBlockedX::table[7], MultiInt(0, 3, 0));
  EXPECT_EQ(KingSideBlockedXY::table[89], MultiInt(0, 0, 4));
  EXPECT_EQ(KingInCorner::table[2], MultiInt(5, 0, 0));
  EXPECT_EQ(KingSideBlockedX::table[6], MultiInt());
  Weights bothX(15), bothXY(135);
  bothX.setValue(5 + 3, 6);
  bothXY.setValue(90 + 44, 7);
  KingBothSidesBlocked::setUpX(bothX);
  KingBothSidesBlocked::setUpXY(bothXY);
  EXPECT_EQ(KingBothSidesBlocked::tableX[3], MultiInt(0, 6, 0));
  EXPECT_EQ(KingBothSidesBlocked::tableXY[44], MultiInt(0, 0, 7));
  // The pattern-by-file table is folded into every rank of the pattern table.
  Weights patternX(240), pattern(2160);
  patternX.setValue(80 + 5 * 9 + 3, 2);           // lane 1, j 9, fx 3
  pattern.setValue(720 + 45 * 9 + 5 * 6 + 3, 1);  // lane 1, j 9, rank 6, fx 3
  KingSideBlockedPattern::setUpX(patternX);
  KingSideBlockedPattern::setUp(pattern);
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(KingSideBlockedPattern::table[45 * 9 + 5 * r + 3], MultiInt(0, r == 6 ? 3 : 2, 0)) << r;
    EXPECT_EQ(KingSideBlockedPattern::table[45 * 9 + 5 * r + 2], MultiInt()) << r;
  }
}

// The empty squares on each of the king's eight lines, walked square by square in the owner's
// order: down-right, down, down-left, right, left, up-right, up, up-left (BLACK's board steps;
// WHITE's are turned round).
int walkedEmptySquares(const NumEffectState& state, Player p, int k) {
  static constexpr int STEPS[8][2] = {{-1, 1}, {0, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {0, -1}, {1, -1}};
  const int sign = p == BLACK ? 1 : -1;
  const Position king = state.kingSquareOf(p);
  int n = 0;
  for (int x = king.x() + sign * STEPS[k][0], y = king.y() + sign * STEPS[k][1];
       x >= 1 && x <= 9 && y >= 1 && y <= 9 && state.boardWord(Position(x, y)).isEmptyCell();
       x += sign * STEPS[k][0], y += sign * STEPS[k][1])
    ++n;
  return n;
}

const char* const KING_ROOM_FIXTURES[] = {
    "startpos",
    "9/9/4k4/9/9/9/9/9/K8 b - 1",
    "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN2KG1NL b BPb 1",
    "9/9/2GSGS3/2+P1+P4/2RkN4/2B1B4/2LGLG3/3+S5/8K b - 1",
    "ln1gk2nl/1r1s1+B3/p1ppp2pp/5pp2/1p7/2P3P2/PPBPPP1PP/2G4R1/LN2KGSNL w GS 1",
    "l6nl/1r2gkg2/3p1s1p1/p1pspp2p/1p5P1/P1PPSPP1P/1PS1P4/2G1G4/LN1K3RL w BNPbn 1",
};

TEST_F(KingRoomTest, LineLengthsFollowTheOwnersLines) {
  for (const char* sfen : KING_ROOM_FIXTURES)
    for (bool flip : {false, true}) {
      const NumEffectState state = position(sfen, flip);
      for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(KingMobility::emptySquares<BLACK>(state, k), walkedEmptySquares(state, BLACK, k)) << sfen << k;
        EXPECT_EQ(KingMobility::emptySquares<WHITE>(state, k), walkedEmptySquares(state, WHITE, k)) << sfen << k;
      }
    }
}

int mobilityIndex(int fx, int yy, int m) { return (fx * 9 + yy) * 33 + m; }

TEST_F(KingRoomTest, MobilityByPlaceAndEmptySquares) {
  struct Case {
    const char* sfen;  // about BLACK's king; the flipped fixture checks WHITE's
    int index;
    const char* why;
  } const cases[] = {
      {"9/9/4k4/9/9/9/9/9/K8 b - 1", mobilityIndex(0, 8, 24), "9i with open lines: m 24"},
      {"3k5/9/9/9/4K4/9/9/9/9 b - 1", mobilityIndex(4, 4, 32), "5e with open lines: m 32"},
      {"3k5/9/9/9/5K3/9/9/9/9 b - 1", mobilityIndex(3, 4, 30), "4e"},
      {"5k3/9/9/9/3K5/9/9/9/9 b - 1", mobilityIndex(3, 4, 30), "6e shares fx with 4e"},
      {"3k5/9/9/9/4K4/4G4/9/9/9 b - 1", mobilityIndex(4, 4, 28), "a gold behind ends the line at once"},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped: " : ": ") + c.why);
      KingMobility::table[c.index] = MultiInt(0, 1, 0);
      const NumEffectState state = position(c.sfen, flip);
      const MultiInt value = flip ? KingMobility::evalFor<WHITE>(state) : KingMobility::evalFor<BLACK>(state);
      EXPECT_EQ(value, flip ? MultiInt(0, -1, 0) : MultiInt(0, 1, 0));
      KingMobility::table[c.index] = MultiInt();
    }
}

// Index-coded weights: weight i holds i (and the three tables distinct offsets), so that every
// table entry names the weight it came from.
void indexCoded(Weights& weights, int offset) {
  for (std::size_t i = 0; i < weights.dimension(); ++i) weights.setValue(i, static_cast<std::int16_t>(offset + i));
}

TEST_F(KingRoomTest, SetUpsReLayTheFilesTables) {
  Weights mobility(3 * KingMobility::FILE_ENTRIES);
  indexCoded(mobility, 0);
  KingMobility::setUp(mobility);
  int mismatches = 0;
  for (int fx = 0; fx < 5; ++fx)
    for (int yy = 0; yy < 9; ++yy)
      for (int m = 0; m <= 32; ++m) {
        const int j = 45 * (m + 8) + 5 * yy + fx;
        if (!(KingMobility::table[mobilityIndex(fx, yy, m)] == MultiInt(j, 2925 + j, 5850 + j))) ++mismatches;
      }
  EXPECT_EQ(mismatches, 0);

  constexpr int N = KingMobilityWithHand::SIZE;
  Weights base(3 * N), rook(3 * N), bishop(3 * N);
  indexCoded(base, 0);
  indexCoded(rook, 1);
  indexCoded(bishop, 3);
  KingMobilityWithHand::setUp(base);
  KingMobilityWithHand::setUpRook(rook);
  KingMobilityWithHand::setUpBishop(bishop);
  mismatches = 0;
  for (int fx = 0; fx < 5; ++fx)
    for (int yy = 0; yy < 9; ++yy)
      for (int k = 0; k < 8; ++k)
        for (int n = 0; n < 9; ++n) {
          const int j = 360 * n + 45 * k + 5 * yy + fx;
          const MultiInt b(j, N + j, 2 * N + j);
          const MultiInt one(1, 1, 1), three(3, 3, 3);
          const int i = (9 * fx + yy) * 72 + 9 * k + n;
          if (!(KingMobilityWithHand::table[i] == b)) ++mismatches;
          if (!(KingMobilityWithHand::rookTable[i] == b + b + one)) ++mismatches;
          if (!(KingMobilityWithHand::bishopTable[i] == b + b + three)) ++mismatches;
          if (!(KingMobilityWithHand::rookBishopTable[i] == b + b + b + one + three)) ++mismatches;
        }
  EXPECT_EQ(mismatches, 0);

  // Zero rook and bishop blocks leave all four tables equal to the base.
  KingMobilityWithHand::setUpRook(Weights(3 * N));
  KingMobilityWithHand::setUpBishop(Weights(3 * N));
  EXPECT_TRUE(std::equal(std::begin(KingMobilityWithHand::table), std::end(KingMobilityWithHand::table),
                         std::begin(KingMobilityWithHand::rookBishopTable)));
  EXPECT_TRUE(std::equal(std::begin(KingMobilityWithHand::table), std::end(KingMobilityWithHand::table),
                         std::begin(KingMobilityWithHand::rookTable)));
  EXPECT_TRUE(std::equal(std::begin(KingMobilityWithHand::table), std::end(KingMobilityWithHand::table),
                         std::begin(KingMobilityWithHand::bishopTable)));
}

TEST_F(KingRoomTest, TheOpponentsHandChoosesTheLineTable) {
  // Each table holds 1 in its own lane (lane 3 marks the rook-and-bishop table) on every entry.
  std::fill(std::begin(KingMobilityWithHand::table), std::end(KingMobilityWithHand::table), MultiInt(1, 0, 0));
  std::fill(std::begin(KingMobilityWithHand::rookTable), std::end(KingMobilityWithHand::rookTable), MultiInt(0, 1, 0));
  std::fill(std::begin(KingMobilityWithHand::bishopTable), std::end(KingMobilityWithHand::bishopTable),
            MultiInt(0, 0, 1));
  std::fill(std::begin(KingMobilityWithHand::rookBishopTable), std::end(KingMobilityWithHand::rookBishopTable),
            MultiInt(1, 1, 1));
  struct Case {
    const char* sfen;  // BLACK's king; WHITE's hand chooses
    MultiInt expected;
  } const cases[] = {
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", MultiInt(8, 0, 0)},    {"4k4/9/9/9/9/9/9/9/4K4 b r 1", MultiInt(0, 8, 0)},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2r 1", MultiInt(0, 8, 0)},   {"4k4/9/9/9/9/9/9/9/4K4 b b 1", MultiInt(0, 0, 8)},
      {"4k4/9/9/9/9/9/9/9/4K4 b 2b2r 1", MultiInt(8, 8, 8)}, {"4k4/9/9/9/9/9/9/9/4K4 b 2R2B 1", MultiInt(8, 0, 0)},
      {"4k4/9/9/9/9/9/9/9/4K4 b Rg 1", MultiInt(8, 0, 0)},
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped" : ""));
      const NumEffectState state = position(c.sfen, flip, false);
      const MultiInt value =
          flip ? KingMobilityWithHand::evalFor<WHITE>(state) : KingMobilityWithHand::evalFor<BLACK>(state);
      EXPECT_EQ(value, flip ? negated(c.expected) : c.expected);
    }
}

TEST_F(KingRoomTest, LineEntriesByPlaceLineAndLength) {
  // BLACK's king on 5i (fx 4, yy 8), WHITE's on 4a off its lines, no rook or bishop in hand:
  // lines 0-2 leave the board at once, the file up is open for eight squares, the rest for four.
  const char* sfen = "5k3/9/9/9/9/9/9/9/4K4 b - 1";
  struct Case {
    int k, n;
  } const cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 4}, {4, 4}, {5, 4}, {6, 8}, {7, 4}};
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE("line " + std::to_string(c.k) + (flip ? " flipped" : ""));
      const int i = (9 * 4 + 8) * 72 + 9 * c.k + c.n;
      KingMobilityWithHand::table[i] = MultiInt(0, 0, 1);
      const NumEffectState state = position(sfen, flip, false);
      const MultiInt value =
          flip ? KingMobilityWithHand::evalFor<WHITE>(state) : KingMobilityWithHand::evalFor<BLACK>(state);
      EXPECT_EQ(value[2], flip ? -1 : 1);
      KingMobilityWithHand::table[i] = MultiInt();
    }
}

TEST_F(KingRoomTest, TheLoaderHandsEachBlockToItsTable) {
  test::TemporaryDirectory directory;
  GeneratedDataOptions options;
  options.mode = GeneratedDataMode::Index;
  generateLearnedData(directory.path(), options);
  ASSERT_TRUE(OpenMidEndingEval::load(directory.file("data/test-eval.txt")));
  // In an index-coded file integer i of the block at position n holds 100 n + i % 100.
  auto coded = [](const std::string& name, int integer, int stage = 0) {
    return 100 * blockNamed(name, stage).position + integer % 100;
  };
  const int line = (9 * 2 + 3) * 72 + 9 * 5 + 6;        // fx 2, yy 3, k 5, n 6
  const int lineWeight = 360 * 6 + 45 * 5 + 5 * 3 + 2;  // its place in the file's blocks
  struct Case {
    const char* what;
    int actual, expected;
  } const cases[] = {
      {"side x, pass 2", KingSideBlockedX::table[9][2], coded("KingSideBlockedX", 9, 2)},
      {"side xy, pass 1", KingSideBlockedXY::table[33][1], coded("KingSideBlockedXY", 33, 1)},
      {"corner, pass 0", KingInCorner::table[3][0], coded("KingInCorner", 3, 0)},
      {"both x", KingBothSidesBlocked::tableX[4][1], coded("KingBothSidesBlockedX", 5 + 4)},
      {"both xy", KingBothSidesBlocked::tableXY[44][2], coded("KingBothSidesBlockedXY", 90 + 44)},
      {"pattern with its file table", KingSideBlockedPattern::table[45 * 15 + 5 * 8 + 4][0],
       coded("KingSideBlockedPattern", 45 * 15 + 5 * 8 + 4) + coded("KingSideBlockedPatternX", 5 * 15 + 4)},
      {"mobility", KingMobility::table[mobilityIndex(1, 2, 3)][1], coded("KingMobility", 2925 + 45 * 11 + 5 * 2 + 1)},
      {"lines", KingMobilityWithHand::table[line][0], coded("KingMobilityWithHand", lineWeight)},
      {"lines, rook", KingMobilityWithHand::rookTable[line][1],
       coded("KingMobilityWithHand", 3240 + lineWeight) + coded("KingMobilityWithRook", 3240 + lineWeight)},
      {"lines, rook and bishop", KingMobilityWithHand::rookBishopTable[line][2],
       coded("KingMobilityWithHand", 6480 + lineWeight) + coded("KingMobilityWithRook", 6480 + lineWeight) +
           coded("KingMobilityWithBishop", 6480 + lineWeight)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

using KingRoomRandomTest = test::RandomLearnedDataTest<380>;

TEST_F(KingRoomRandomTest, TurningTheBoardRoundNegatesTheTerms) {
  for (const char* sfen : KING_ROOM_FIXTURES) {
    SCOPED_TRACE(sfen);
    const NumEffectState state = position(sfen), flippedState = position(sfen, true);
    const OpenMidEndingEval eval(state), flipped(flippedState);
    EXPECT_EQ(flipped.king_side_blocked[0], negated(eval.king_side_blocked[1]));
    EXPECT_EQ(flipped.king_side_blocked[1], negated(eval.king_side_blocked[0]));
    EXPECT_EQ(KingSideBlockedPattern::eval(flippedState, flipped), negated(KingSideBlockedPattern::eval(state, eval)));
    EXPECT_EQ(KingInCorner::eval(flippedState, flipped), negated(KingInCorner::eval(state, eval)));
    EXPECT_EQ(KingMobility::eval(flippedState, flipped), negated(KingMobility::eval(state, eval)));
    EXPECT_EQ(KingMobilityWithHand::eval(flippedState, flipped), negated(KingMobilityWithHand::eval(state, eval)));
    if (std::string(sfen) == "startpos") {
      EXPECT_EQ(KingMobility::eval(state, eval), MultiInt()) << "kings 180 degrees apart, equal hands";
      EXPECT_EQ(KingMobilityWithHand::eval(state, eval), MultiInt());
    }
  }
}

TEST_F(KingRoomRandomTest, TheLinesAreNotMirroredWithTheFile) {
  // BLACK's king on 3h and its mirror image on 7h: the same fx and m, but a short left line on
  // one side is a short right line on the other.
  const NumEffectState state = position("4k4/9/9/9/9/9/9/4G4/6K2 b - 1");
  const NumEffectState mirror = position("4k4/9/9/9/9/9/9/4G4/2K6 b - 1");
  EXPECT_EQ(KingMobility::evalFor<BLACK>(state), KingMobility::evalFor<BLACK>(mirror));
  EXPECT_NE(KingMobilityWithHand::evalFor<BLACK>(state), KingMobilityWithHand::evalFor<BLACK>(mirror));
}

using KingRoomUpdated = test::BeforeAndAfter;

KingRoomUpdated updatedAfterKingRoom(const std::string& sfen, const std::string& usi) {
  const NumEffectState state = position(sfen);
  return test::updatedAndChecked(state, record::usi::strToMove(usi, state));
}

TEST_F(KingRoomRandomTest, BlockedKingsAreRecomputedOnlyWhenTheirBlockChanged) {
  // BLACK's king on 1i blocked on both sides by the board's edge, its gold on 2h and its silver
  // on 2i; WHITE's king on 5a.
  const char* sfen = "4k4/9/9/9/9/9/9/7G1/7SK b GP 1";
  struct Case {
    const char* move;
    bool changes;
  } const cases[] = {
      {"P*5e", false},  // far from both kings
      {"2i3h", true},   // the silver frees the square beside the king
      {"G*5b", true},   // covers both sides of WHITE's king
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move);
    const KingRoomUpdated u = updatedAfterKingRoom(sfen, c.move);
    const bool changed = u.after.king_side_blocked[0] != u.before.king_side_blocked[0] ||
                         u.after.king_side_blocked[1] != u.before.king_side_blocked[1];
    EXPECT_EQ(changed, c.changes);
  }
}

}  // namespace
}  // namespace zuk::eval::ml

/*
 * Tests capture-related rating features. It covers how exchange values fall into 13 classes, the
 * CaptureGroup layout of eight features per class, and class indices on real positions. It also
 * checks the history-driven groups DropCaptured, ContinueCapture, TakeBack and BigramAttack,
 * through tables of positions, move histories and expected indices or feature numbers.
 */
#include "rating/capture_features.h"
#include "rating/bigram_features.h"
#include "square_feature_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuk::rating {
namespace {

using zuk::test::HistoryRow;
using zuk::test::IndexRow;

TEST(CaptureFeatures, ExchangeClassesFromTheValue) {
  struct Row {
    int see;
    int expectedClass;
  };
  // 65 x 100 / 128 = 50 and 66 -> 51, truncated toward zero on both sides.
  for (const Row& row : std::vector<Row>{{65, 6}, {66, 7}, {-65, 6}, {-66, 5}, {0, 6}, {256, 7}})
    EXPECT_EQ(exchangeClass(scaleExchangeValue(row.see)), row.expectedClass) << row.see;
  struct ValueRow {
    int value;
    int expectedClass;
  };
  // Pairs straddle class edges: -1051 falls in 0 and -1050 in 1, -851 in 1 and -850 in 2, -51 in 5
  // and -50 in 6, 50 in 6 and 51 in 7, 250 in 7 and 251 in 8, 1050 in 11 and 1051 in 12.
  for (const ValueRow& row : std::vector<ValueRow>{{-1050, 1},
                                                   {-1051, 0},
                                                   {1050, 11},
                                                   {1051, 12},
                                                   {-5000, 0},
                                                   {5000, 12},
                                                   {50, 6},
                                                   {51, 7},
                                                   {-50, 6},
                                                   {-51, 5},
                                                   {-850, 2},
                                                   {-851, 1},
                                                   {250, 7},
                                                   {251, 8}}) {
    EXPECT_EQ(exchangeClass(row.value), row.expectedClass) << row.value;
    // The class's features hold for the value and no other class's does.
    const CaptureGroup group;
    for (int c = 0; c < 13; ++c) {
      // Index c * 8 is the first of class c's eight features, so the 13 classes cover indices 0 to
      // 103.
      const Capture& feature = static_cast<const Capture&>(group[c * 8]);
      // The range is half-open, with min included and max excluded.
      const bool inRange = feature.min() <= row.value && row.value < feature.max();
      EXPECT_EQ(inRange, c == row.expectedClass) << row.value << " class " << c;
    }
  }
  const CaptureGroup group;
  EXPECT_EQ(group[0].name(), "(-inf <= )");
  EXPECT_EQ(group[8].name(), "(-1050 <= )");
  // Index 55 is the last feature of class 6 and carries the same name as that class's first.
  EXPECT_EQ(group[6 * 8 + 7].name(), "(-50 <= )");
  EXPECT_EQ(group[12 * 8].name(), "(1051 <= )");
  // The name shows only the lower bound.
  EXPECT_EQ(Capture::makeRangeName(-1050, -850), "(-1050 <= )");
}

TEST(CaptureFeatures, ExchangeClassesFromPositions) {
  // Within a class the offset follows progress in these rows: 7 at progress 15 (index 55), 1 at
  // progress 2 (57) and 0 at progress 0 (48). With the pawn pinned, the rook's exchange becomes
  // class 6.
  const std::vector<IndexRow> rows = {
      {"a quiet move at progress 15", "4k4/9/9/9/9/9/4P4/9/4K4 b - 1", "5g5f", 15, 55, "(-50 <= )"},
      {"a quiet move at progress 0", "4k4/9/9/9/9/9/4P4/9/4K4 b - 1", "5g5f", 0, 48},
      {"a pawn takes an undefended pawn", "4k4/9/9/9/4p4/4P4/9/9/4K4 b - 1", "5f5e", 2, 7 * 8 + 1, "(51 <= )"},
      {"a rook walks into a pawn's attack", "8k/9/9/4p4/9/9/9/4R4/4K4 b - 1", "5h5e", 0, 0, "(-inf <= )"},
      {"the same with the pawn pinned to its king", "4k4/9/9/4p4/9/9/9/4R4/4K4 b - 1", "5h5e", 0, 48},
  };
  const CaptureGroup group;
  for (const IndexRow& row : rows) zuk::test::expectIndexForBothPlayers(group, row);
}

TEST(HistoryFeatures, OneTableOfCases) {
  struct Case {
    std::shared_ptr<Group> group;
    HistoryRow row;
  };
  const auto dropCaptured = std::make_shared<DropCapturedGroup>();
  const auto continueCapture = std::make_shared<ContinueCaptureGroup>();
  const auto takeBack = std::make_shared<TakeBackGroup>();
  const auto lastRank = std::make_shared<BigramAttackGroup>(0, false);
  const auto lastFile = std::make_shared<BigramAttackGroup>(0, true);
  const auto ownRank = std::make_shared<BigramAttackGroup>(1, false);
  const char* dragonTaken = "4k4/9/9/9/4+r4/4G4/9/9/K8 b - 1";
  const char* tokinTaken = "4k4/9/9/9/4+p4/4G4/9/9/K8 b - 1";
  const char* goldChases = "4k4/9/4p4/9/9/4G4/9/9/K8 b - 1";
  const char* exchange = "4k4/9/9/4p4/9/4P4/9/4R4/K8 b - 1";
  const char* nearKing = "4k1g2/9/9/9/9/9/9/9/K8 w G 1";
  // The first and fourth rows differ only in progress: 5 moves the rook drop's index from 56 to
  // 58.
  const std::vector<Case> cases = {
      {dropCaptured, {"rook drop after taking a dragon", dragonTaken, "5f5e 5a4a", "R*2b", 5, 56 + 2, "HI"}},
      {dropCaptured, {"pawn drop after taking a tokin", tokinTaken, "5f5e 5a4a", "P*2d", 0, 16, "FU"}},
      {dropCaptured, {"a board move never", dragonTaken, "5f5e 5a4a", "5e5d", 0, -1}},
      {dropCaptured, {"a drop of another kind", dragonTaken, "5f5e 5a4a", "R*2b", 0, 56}},
      {dropCaptured, {"no history", "4k4/9/9/9/9/9/9/9/K8 b R 1", "", "R*2b", 0, -1}},
      {continueCapture, {"the piece that moved last time captures", goldChases, "5f5e 5c5d", "5e5d", 9, 4, "Cont.C"}},
      {continueCapture, {"the same piece moving on without a capture", goldChases, "5f5e 5c5d", "5e4e", 9, -1}},
      {takeBack, {"recapture of the last move's piece", goldChases, "5f5e 5c5d", "5e5d", 0, 0, "TakeBack"}},
      {takeBack, {"an exchange continuing on one square", exchange, "5f5e 5d5e", "5h5e", 0, 1, "TakeBack2"}},
      {takeBack, {"another square after the exchange", exchange, "5f5e 5d5e", "5h5g", 0, -1}},
      {takeBack, {"one move in the history", "4k4/9/9/9/4p4/9/9/4R4/K8 w - 1", "5e5f", "5h5f", 0, 0, "TakeBack"}},
      {takeBack, {"no history", "4k4/9/9/9/4p4/9/9/4R4/K8 b - 1", "", "5h5e", 0, -1}},
      {lastRank,
       {"last move to 4b, move to 5b, rank axis", nearKing, "3a4b", "G*5b", 0, 815, "BA(-1,-1)(0,1)!Y0",
        // WHITE to move, the BLACK king on rank 9: rank class 0 too; files are not mirrored
        ((3 * 5 + 1) * 25 + 13) * 5 + 0}},
      {lastFile,
       {"the same on the file axis", nearKing, "3a4b", "G*5b", 0, 817, "BA(-1,-1)(0,1)!X2",
        ((3 * 5 + 1) * 25 + 13) * 5 + 2}},
      {ownRank, {"too little history for the previous own move", nearKing, "3a4b", "G*5b", 0, -1}},
      {lastRank, {"a destination three ranks from the king", nearKing, "3a4b", "G*5d", 0, -1}},
      {lastRank, {"no history", "4k1g2/9/9/9/9/9/9/9/K8 b G 1", "", "G*5b", 0, -1}},
      {ownRank,
       {"the previous own move near the king", "4k4/9/9/9/9/9/9/9/K8 b 2G 1", "G*4c 5a6a", "G*5b", 0,
        ((0 * 5 + 4) * 25 + (1 * 5 + 3)) * 5 + 0, nullptr, ((4 * 5 + 4) * 25 + (3 * 5 + 3)) * 5 + 0}},
  };
  // Each case replays its history before the move is rated.
  for (const Case& c : cases) zuk::test::expectIndexAfterMoves(*c.group, c.row);
}

TEST(HistoryFeatures, BothRecaptureFeaturesAnswer) {
  struct Row {
    const char* label;
    std::vector<Position> history;  // destinations of the moves played, oldest first
    bool takeBack;
    bool takeBack2;
    int index;
  };
  // s is the square the rated drop lands on, and t is another square.
  const Position s(5, 5), t(4, 4);
  const std::vector<Row> rows = {
      {"no history", {}, false, false, -1},
      {"one move to the square", {s}, true, false, 0},
      {"the last two moves to the square", {s, s}, true, true, 1},
      {"only the last move to the square", {t, s}, true, false, 0},
      {"only the previous own move to the square", {s, t}, false, false, -1},
  };
  const state::NumEffectState state(zuk::test::stateFromSfen("4k4/9/9/9/9/9/9/9/K8 b G 1"));
  const Move move = record::usi::strToMove("G*5e", state);
  const TakeBackGroup group;
  for (const Row& row : rows) {
    MoveRatingContext context = zuk::test::contextWithProgress(state, 0);
    // The starting player is picked so that the last pushed move is always WHITE's, the opponent
    // of BLACK who is to move: one entry gives WHITE, and two give BLACK then WHITE.
    Player player = row.history.size() % 2 == 0 ? BLACK : WHITE;
    for (const Position to : row.history) {
      // Only the destinations matter, so every pushed move is a plain gold move from 59.
      context.history.push(Move(Position(5, 9), to, GOLD, PTYPE_EMPTY, false, player));
      player = alt(player);
    }
    EXPECT_EQ(TakeBack().match(state, move, context), row.takeBack) << row.label;
    EXPECT_EQ(TakeBack2().match(state, move, context), row.takeBack2) << row.label;
    // When both features hold, the group answers 1, preferring TakeBack2.
    EXPECT_EQ(group.findMatch(state, move, context), row.index) << row.label;
  }
}

TEST(HistoryFeatures, BigramEdgesNamesAndPasses) {
  const BigramAttackGroup group(0, false);
  // The first constructor argument selects "A" here and the second selects the axis, Y for false
  // and X for true, with "!" for 0 and "=" for 1.
  EXPECT_EQ(group.name(), "BigramA!Y");
  EXPECT_EQ(BigramAttackGroup(1, true).name(), "BigramA=X");
  EXPECT_EQ(group[0].name(), "BA(-2,-2)(-2,-2)!Y0");
  EXPECT_EQ(static_cast<const BigramAttack&>(group[0]).number(), 0);
  // The group holds 3125 features, numbered 0 to 3124.
  EXPECT_EQ(group[3124].name(), "BA(2,2)(2,2)!Y4");
  EXPECT_EQ(static_cast<const BigramAttack&>(group[3124]).number(), 3124);

  // After a pass the last move has no destination.
  const state::NumEffectState state(zuk::test::stateFromSfen("4k4/9/9/9/9/9/9/9/K8 b G 1"));
  MoveRatingContext context = zuk::test::contextWithProgress(state, 0);
  context.history.push(Move::makePass(WHITE));
  const Move drop = record::usi::strToMove("G*5b", state);
  EXPECT_EQ(group.findMatch(state, drop, context), -1);
  // No feature may match after a pass, not only the one findMatch would pick.
  for (int i = 0; i < 3125; ++i) ASSERT_FALSE(group[i].match(state, drop, context)) << i;
  // Without the opponent king there is no place to measure from.
  const state::NumEffectState kingless(zuk::test::stateFromSfen("9/9/9/9/9/9/9/9/K8 b G 1"));
  MoveRatingContext kinglessContext = zuk::test::contextWithProgress(kingless, 0);
  // The history holds a real move here, so only the missing king can make the result -1.
  kinglessContext.history.push(Move(Position(4, 1), Position(4, 2), GOLD, PTYPE_EMPTY, false, WHITE));
  EXPECT_EQ(group.findMatch(kingless, record::usi::strToMove("G*5b", kingless), kinglessContext), -1);
}

}  // namespace
}  // namespace zuk::rating

/*
 * Tests MoveRatingContext, the per-position data used while rating moves: pinned-piece masks, a
 * progress value and its class, the squares around the opponent's king, and a count of attacked
 * squares around the mover's own king. make fills these from a state and clears the two code
 * caches to -1 without touching the move history. update pushes a move and then remakes the
 * context for the position after it. Positions are also checked in flipped form, so both players
 * get the same answers.
 */
#include "rating/move_rating_context.h"

#include "eval/king_area_progress.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

using state::NumEffectState;

// Progress is the sum divided by 8 and capped at 15: 119 gives 14, and both 120 and 1000 give 15.
TEST(MoveRatingContext, ProgressIsAnEighthOfTheKingAreaSumAtMost15) {
  const struct {
    int sum;
    int progress;
  } rows[] = {{0, 0}, {7, 0}, {8, 1}, {119, 14}, {120, 15}, {127, 15}, {130, 15}, {1000, 15}};
  for (const auto& row : rows) EXPECT_EQ(MoveRatingContext::progressFromKingAreaSum(row.sum), row.progress) << row.sum;
}

// One case for the attacked-neighbour count, checked for BLACK and again on the flipped board for
// WHITE.
struct NeighbourRow {
  const char* label;
  const char* sfen;  // BLACK to move; the count is for BLACK's king
  int attacked;
};

// In these rows, a king on file 1 or 9 counts one extra even when nothing is attacked. The
// rook-and-bishop row shows the count stopping at 3. A context made on the flipped board must
// agree with the static count for WHITE.
TEST(MoveRatingContext, AttackedKingNeighboursForBothPlayers) {
  const std::vector<NeighbourRow> rows = {
      {"centre king, nothing attacked", "4k4/9/9/9/4K4/9/9/9/9 b - 1", 0},
      {"king on file 1, nothing attacked", "4k4/9/9/9/8K/9/9/9/9 b - 1", 1},
      {"king on file 9, nothing attacked", "4k4/9/9/9/K8/9/9/9/9 b - 1", 1},
      {"a rook attacks three neighbours", "4k4/9/9/3r5/4K4/9/9/9/9 b - 1", 3},
      {"a rook and a bishop attack more than three", "4k4/9/9/3r5/4K4/9/9/7b1/9 b - 1", 3},
      {"a pawn attacks one neighbour", "4k4/9/9/4p4/9/4K4/9/9/9 b - 1", 1},
      {"corner king on file 1: off-board cells do not count", "4k4/9/9/9/9/9/9/9/8K b - 1", 1},
      {"corner king with one attacked neighbour and the edge bonus", "4k4/9/9/9/9/9/7p1/9/8K b - 1", 2},
      {"king on rank 9 with a lance attacking nothing around it", "4k4/9/9/9/9/9/9/9/l3K4 b - 1", 0},
      {"no king of the side to move", "4k4/9/9/9/9/9/9/9/9 b - 1", 0},
  };
  for (const NeighbourRow& row : rows) {
    const state::SimpleState black = zuk::test::stateFromSfen(row.sfen);
    EXPECT_EQ(MoveRatingContext::countAttackedKingNeighbours(NumEffectState(black), BLACK), row.attacked) << row.label;
    const NumEffectState white(zuk::test::flipped(black));
    EXPECT_EQ(MoveRatingContext::countAttackedKingNeighbours(white, WHITE), row.attacked) << row.label << " (WHITE)";
    MoveRatingContext context;
    context.make(white, PieceMask(), PieceMask(), 0);
    EXPECT_EQ(context.attackedKingNeighbours, row.attacked) << row.label << " (WHITE to move)";
  }
}

// The caches are filled with other values first, so all -1 afterwards proves make cleared them.
// Progress 13 falls in class 6, which is progress halved. The neighbour squares are those around
// WHITE's king, the opponent of the side to move.
TEST(MoveRatingContext, MakeResetsTheCachesAndStoresItsArguments) {
  const NumEffectState state(zuk::test::stateFromSfen("4k4/9/4G4/9/9/9/9/9/4K4 b - 1"));
  MoveRatingContext context;
  context.effectCodeCache[77] = 3;
  context.patternCodeCache[77] = 12345;
  context.patternCodeCache[0] = 1;
  context.history.push(Move(Position(5, 9), Position(5, 8), KING, PTYPE_EMPTY, false, BLACK));
  context.make(state, PieceMask(0x5), PieceMask(0x30ull << 32), 13);
  EXPECT_TRUE(std::all_of(std::begin(context.effectCodeCache), std::end(context.effectCodeCache),
                          [](int v) { return v == -1; }));
  EXPECT_TRUE(std::all_of(std::begin(context.patternCodeCache), std::end(context.patternCodeCache),
                          [](int v) { return v == -1; }));
  EXPECT_EQ(context.myPinned, PieceMask(0x5));
  EXPECT_EQ(context.opPinned, PieceMask(0x30ull << 32));
  EXPECT_EQ(context.progress, 13);
  EXPECT_EQ(context.progressClass(), 6);
  EXPECT_EQ(context.history.size(), 1) << "make leaves the history alone";

  state::KingNeighbourSquareList expected;
  state::collectKingNeighbourSquares(BLACK, state, state.kingSquareOf(WHITE), expected);
  EXPECT_EQ(std::vector<int>(context.kingNeighbourSquares.begin(), context.kingNeighbourSquares.end()),
            std::vector<int>(expected.begin(), expected.end()));
}

// Only pieces in hand add to the sum here. RBG weighs 12 + 12 + 8 = 32, giving progress 4. Adding
// 8 pawns makes 40, which crosses into 5. Cache slot 5 is filled first to show this overload also
// clears the caches.
TEST(MoveRatingContext, MakeFromThePositionAlone) {
  // Kings far apart, so only the pieces in hand press: weights P 1, L 4, N S G 8, B R 12.
  const struct {
    const char* sfen;
    int progress;
  } rows[] = {
      {"startpos", 0},
      {"4k4/9/9/9/9/9/9/9/4K4 b RBG 1", 4},               // 32 / 8
      {"4k4/9/9/9/9/9/9/9/4K4 w RBG 1", 4},               // the side to move does not matter
      {"4k4/9/9/9/9/9/9/9/4K4 b RBG7p 1", 4},             // 39 / 8
      {"4k4/9/9/9/9/9/9/9/4K4 b RBG8p 1", 5},             // 40 / 8
      {"4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1", 15},  // 178 / 8 is 22, at most 15
  };
  for (const auto& row : rows) {
    const NumEffectState state(zuk::test::stateFromSfen(row.sfen));
    MoveRatingContext context;
    context.effectCodeCache[5] = 7;
    context.make(state);
    EXPECT_EQ(context.progress, row.progress) << row.sfen;
    EXPECT_EQ(context.effectCodeCache[5], -1) << row.sfen;
  }

  // BLACK's silver on 5h is pinned by WHITE's rook; WHITE's gold on 5b by BLACK's lance.
  const NumEffectState pinned(zuk::test::stateFromSfen("4k4/4g4/9/9/4r4/9/9/4S4/4K4 b L 1"));
  MoveRatingContext context;
  context.make(pinned);
  EXPECT_EQ(context.myPinned, pinned.pinnedPieces(BLACK));
  ASSERT_EQ(context.myPinned.countBit(), 1);
  EXPECT_EQ(pinned.pieceWord(context.myPinned.lowestNumber()).square(), Position(5, 8));
  EXPECT_TRUE(context.opPinned.none());
}

// After the gold drop BLACK still holds R and B, worth 24, so the expected progress adds that to
// the king-area term of the new position. update also clears the pattern cache slot set just
// before it.
TEST(MoveRatingContext, UpdatePushesTheMoveAndRemakesForThePositionAfterIt) {
  state::SimpleState s = zuk::test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b RBG 1");
  MoveRatingContext context;
  context.make(NumEffectState(s));
  const Move drop(Position(5, 2), GOLD, BLACK);
  s.makeMove(drop);
  const NumEffectState after(s);
  context.patternCodeCache[9] = 4;
  context.update(after, drop);
  EXPECT_EQ(context.history.size(), 1);
  EXPECT_EQ(context.history.lastMove(), drop);
  EXPECT_EQ(context.progress, MoveRatingContext::progressFromKingAreaSum(24 + eval::KingAreaProgress(after).area(1)));
  EXPECT_EQ(context.patternCodeCache[9], -1);
  EXPECT_EQ(context.attackedKingNeighbours, 3) << "WHITE's king is now in check from the gold";
}

// A default context has no history, no squares and no pins, with both caches already at -1.
TEST(MoveRatingContext, NewContextIsEmpty) {
  const MoveRatingContext context;
  EXPECT_TRUE(context.history.empty());
  EXPECT_TRUE(context.history.lastMove().isInvalid());
  EXPECT_EQ(context.kingNeighbourSquares.size(), 0u);
  EXPECT_TRUE(context.myPinned.none());
  EXPECT_EQ(context.progress, 0);
  EXPECT_EQ(context.effectCodeCache[100], -1);
  EXPECT_EQ(context.patternCodeCache[100], -1);
}

// Each position is also tried flipped. The 99 pushed in advance must be cleared, the attacked
// count must be 0, and the progress must be the value passed to make even without a king.
TEST(MoveRatingContext, PositionsLackingAKing) {
  const char* sfens[] = {
      "9/9/9/9/9/9/9/9/4K4 b G 1",    // no opponent king
      "4k4/4G4/9/9/9/9/9/9/9 b - 1",  // no own king
      "9/9/9/9/9/9/9/9/9 b P 1",      // no king at all
  };
  for (const char* sfen : sfens) {
    for (const state::SimpleState& s :
         {zuk::test::stateFromSfen(sfen), zuk::test::flipped(zuk::test::stateFromSfen(sfen))}) {
      const NumEffectState state(s);
      MoveRatingContext context;
      context.kingNeighbourSquares.pushBack(99);
      context.make(state, PieceMask(), PieceMask(), 4);
      EXPECT_EQ(context.kingNeighbourSquares.size(), 0u) << sfen;
      EXPECT_EQ(context.attackedKingNeighbours, 0) << sfen;
      EXPECT_EQ(context.progress, 4) << sfen;
    }
  }
}

}  // namespace
}  // namespace zuk::rating

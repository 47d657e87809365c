/*
 * Checks the per-king neighbour summary that NumEffectState keeps against a reference built from
 * plain board walks. referenceKing8Info builds six 8-bit lanes, with one bit per neighbour
 * direction in the king owner's frame, and stores the liberty count from bit 48 up.
 * expectMatchesReference requires the stored value to match that reference bit for bit, to keep
 * the lane invariants, and to equal a fresh makeKing8InfoAgainst. Hand-built cases pin down single
 * lanes for one neighbour, and random placements and random game positions cover the rest.
 */
#include "state/king8_info.h"

#include "player_shorthand.h"
#include "state/attack_reference.h"
#include "state/num_effect_state.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>

namespace zuk::state {
namespace {

using test::PlacedPiece;
using test::placePieces;

// The neighbour of `king` in direction d as p sees it; STAND when off the board.
Position neighbourOf(Position king, Player p, int d) {
  // WHITE's directions are BLACK's turned round, so the step is negated. Direction d then names
  // the same neighbour relative to the king's owner for both players.
  test::Step step = test::directionStep(d);
  if (p == WHITE) step = {-step.dx, -step.dy};
  const int x = king.x() + step.dx;
  const int y = king.y() + step.dy;
  // Off-board neighbours come back as STAND, which the caller skips. A king on 19 therefore
  // contributes only three directions.
  return x >= 1 && x <= 9 && y >= 1 && y <= 9 ? Position(x, y) : Position::STAND();
}

// The summary written out from the rules with plain board walks: the king may step to a
// neighbour when the opponent would not attack it with the king gone from its square; a
// defender guards unless it is pinned and off the ray from the king through the neighbour.
std::uint64_t referenceKing8Info(const SimpleState& s, Player p) {
  const Player q = alt(p);
  const Position king = s.kingSquareOf(p);
  // Liberties are judged with the king removed so that a slider's line runs through the king's
  // square. Example: with a rook on 52 checking a king on 55, square 56 is attacked in kingless
  // but not in s.
  const SimpleState kingless = test::withoutPieceAt(s, king);
  const PieceMask pinsOfP = test::pinsByWalk(s, p);
  std::uint64_t lanes[6] = {};
  int liberties = 0;
  for (int d = 0; d < 8; ++d) {
    const Position n = neighbourOf(king, p, d);
    if (n.isPieceStand()) continue;
    const Piece cell = s.boardWord(n);
    const bool empty = cell.isEmptyCell();
    const bool own = cell.isPlayerPiece(p);
    const bool attacked = test::attackersByWalk(s, q, n).any();
    bool guarded = false;
    // The own king never counts as a guard.
    test::attackersByWalk(s, p, n).forEach([&](int number) {
      const Piece defender = s.pieceWord(number);
      if (defender.ptype() == KING) return;
      // lineDirectionOf gives a negative value when the defender is not on a line through the
      // king. Otherwise 7 - absolute maps the direction into WHITE's frame, matching the negated
      // step in neighbourOf.
      const int absolute = test::lineDirectionOf(king, defender.square());
      const int inOwnFrame = absolute < 0 ? -1 : (p == BLACK ? absolute : 7 - absolute);
      // A pinned defender still guards when it lies on the ray from the king through n, because
      // moving to n keeps it on its pin line.
      if (!pinsOfP.test(number) || inOwnFrame == d) guarded = true;
    });
    const bool liberty = !own && !test::attackersByWalk(kingless, q, n).any();
    const std::uint64_t bit = std::uint64_t{1} << d;
    // Lanes 0, 3 and 5 use attacks in s, while lane 1 uses kingless. A neighbour held by the
    // opponent can only enter lanes 1 and 2.
    if (empty && attacked && !guarded) lanes[0] |= bit;
    if (liberty) lanes[1] |= bit, ++liberties;
    if (!own) lanes[2] |= bit;
    if (attacked && !guarded && (empty || own)) lanes[3] |= bit;
    if (empty) lanes[4] |= bit;
    if (attacked && (empty || own)) lanes[5] |= bit;
  }
  // Lane k occupies bits 8k to 8k+7 and the count starts at bit 48. For example, a corner king
  // with three liberties has 3 << 48.
  std::uint64_t value = static_cast<std::uint64_t>(liberties) << 48;
  for (int lane = 0; lane < 6; ++lane) value |= lanes[lane] << (8 * lane);
  return value;
}

// The relations between lanes that every summary keeps.
testing::AssertionResult keepsLaneInvariants(King8Info info) {
  const unsigned l0 = info.lane(0), l1 = info.lane(1), l2 = info.lane(2), l3 = info.lane(3), l4 = info.lane(4),
                 l5 = info.lane(5);
  if ((l1 & l5) != 0) return testing::AssertionFailure() << "liberty attacked";
  if ((l1 & ~l2) != 0 || (l4 & ~l2) != 0) return testing::AssertionFailure() << "lane 1 or 4 outside lane 2";
  if (l0 != (l3 & l4)) return testing::AssertionFailure() << "lane 0 is not lane 3 and lane 4";
  if ((l3 & ~l5) != 0) return testing::AssertionFailure() << "lane 3 outside lane 5";
  if (info.libertyCount() != std::popcount(l1)) return testing::AssertionFailure() << "count";
  // The count is at most 8 and fits in bits 48 to 51, so everything above bit 51 must be zero.
  if ((info.uint64Value() >> 52) != 0) return testing::AssertionFailure() << "high bits";
  return testing::AssertionSuccess();
}

// Kings off the board are skipped; random placements may leave WHITE without one.
void expectMatchesReference(const SimpleState& s, const char* what) {
  const NumEffectState state(s);
  for (const Player p : {BLACK, WHITE}) {
    if (!s.kingSquareOf(p).isOnBoard()) continue;
    const King8Info stored(state.king8Info(p));
    ASSERT_EQ(stored.uint64Value(), referenceKing8Info(s, p))
        << what << " king of " << p << "\n"
        << s << "stored " << stored << "\nideal  " << King8Info(referenceKing8Info(s, p));
    ASSERT_TRUE(keepsLaneInvariants(stored)) << what << "\n" << s;
    // A summary computed from scratch against the opponent must equal the stored, incrementally
    // kept one.
    ASSERT_EQ(stored, makeKing8InfoAgainst(alt(p), state));
  }
}

// For the given direction, exactly the lanes listed must have their bit set, and every other
// lane's bit must be clear.
struct LaneCase {
  const char* name;
  SimpleState position;
  Player king;
  int direction;  // in the king owner's frame
  std::initializer_list<int> lanes;
};

TEST(King8InfoTest, NeighbourCases) {
  const LaneCase cases[] = {
      {"opponent piece the opponent does not defend is a liberty",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 4, GOLD}}),
       B,
       U,
       {1, 2}},
      {"opponent piece the opponent defends: lane 2 only, whatever the defence",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 4, GOLD}, {W, 5, 3, SILVER}, {B, 4, 5, SILVER}}),
       B,
       U,
       {2}},
      {"attacked empty square that an unpinned silver guards",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 3, PAWN}, {B, 4, 5, SILVER}}),
       B,
       U,
       {2, 4, 5}},
      {"attacked empty square whose only defender is a gold pinned along the rank",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 3, PAWN}, {B, 4, 5, GOLD}, {W, 1, 5, ROOK}}),
       B,
       U,
       {0, 2, 3, 4, 5}},
      {"a rook pinned on the same ray beyond the square guards it",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 4, 2, KNIGHT}, {B, 5, 3, ROOK}, {W, 5, 1, LANCE}}),
       B,
       U,
       {2, 4, 5}},
      {"own piece that the opponent attacks and only the king defends",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {B, 5, 4, GOLD}, {W, 5, 3, PAWN}}),
       B,
       U,
       {3, 5}},
      {"own piece that the opponent attacks and a silver defends",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {B, 5, 4, GOLD}, {W, 5, 3, PAWN}, {B, 4, 5, SILVER}}),
       B,
       U,
       {5}},
      {"square attacked only by the opponent king; the own king does not guard",
       placePieces({{B, 5, 5, KING}, {W, 5, 3, KING}}),
       B,
       U,
       {0, 2, 3, 4, 5}},
      {"rook checking from three squares: the square behind the king is no liberty",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 2, ROOK}}),
       B,
       D,
       {2, 4}},
      {"lance check: the square behind the king is no liberty",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 1, LANCE}}),
       B,
       D,
       {2, 4}},
      {"promoted bishop checking from the side next to the king: a short attack",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 4, PBISHOP}}),
       B,
       D,
       {1, 2, 4}},
      {"promoted rook checking from the side next to the king: its line goes on",
       placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 4, PROOK}}),
       B,
       D,
       {2, 4}},
      {"WHITE king: the gold pinned along the file may still take on the square in front",
       placePieces({{W, 5, 1, KING},
                    {W, 6, 1, LANCE},
                    {W, 4, 1, LANCE},
                    {W, 6, 2, KNIGHT},
                    {W, 4, 2, KNIGHT},
                    {W, 5, 3, GOLD},
                    {B, 4, 3, SILVER},
                    {B, 9, 9, KING},
                    {B, 5, 9, ROOK},
                    {B, 0, 0, PAWN}}),
       W,
       U,
       {2, 4, 5}},
      {"WHITE king: a BLACK rook checking up the file takes the square behind",
       placePieces({{W, 5, 5, KING}, {B, 1, 9, KING}, {B, 5, 8, ROOK}}),
       W,
       D,
       {2, 4}},
  };
  for (const LaneCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NumEffectState state(c.position);
    const King8Info info(state.king8Info(c.king));
    for (int lane = 0; lane < 6; ++lane) {
      bool expected = false;
      // A lane is expected set exactly when it appears in c.lanes; only the bit at c.direction is
      // checked.
      for (int l : c.lanes) expected = expected || l == lane;
      EXPECT_EQ(((info.lane(lane) >> c.direction) & 1) != 0, expected) << "lane " << lane << " " << info;
    }
    // Each hand-built position is also checked whole against the reference, which covers the other
    // seven directions and the other king.
    expectMatchesReference(c.position, c.name);
  }
}

// Rook on 52, king on 55: 54 is attacked and 56 lies on the checking line in the kingless board,
// which leaves 8 - 2 = 6 liberties.
TEST(King8InfoTest, CheckingLineTakesOneLibertyOffTheCount) {
  const NumEffectState state(placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 2, ROOK}}));
  const King8Info info(state.king8Info(BLACK));
  // Of the eight neighbours, the one in front is attacked and the one behind is on the line.
  EXPECT_EQ(info.libertyCount(), 6);
  EXPECT_EQ(info.liberties(), 0xffu & ~(1u << U) & ~(1u << D));
}

// From 19 only three neighbours exist. They are empty and unattacked, so lanes 1, 2 and 4 each
// hold the same three bits and the count is 3. The printed form shows only the bytes of lanes 0 to
// 3.
TEST(King8InfoTest, CornerKingSeesThreeSquaresAndPrintsLowBytesOnly) {
  const NumEffectState state(placePieces({{B, 1, 9, KING}, {W, 5, 1, KING}}));
  const King8Info info(state.king8Info(BLACK));
  const std::uint64_t lanes = (1u << UL) | (1u << U) | (1u << L);
  EXPECT_EQ(info.uint64Value(), (lanes << 8) | (lanes << 16) | (lanes << 32) | (std::uint64_t{3} << 48));
  std::ostringstream text;
  text << info;
  EXPECT_EQ(text.str(), "00000000 00001011 00001011 00000000");
}

// The gold on 45 is pinned by the rook along rank 5. With the state's own pin set the U bit is
// unguarded, but passing an empty PieceMask treats the gold as free, and then it guards 54.
TEST(King8InfoTest, PinnedSetArgumentDecidesWhoGuards) {
  // The gold guards the square in front only as long as nobody counts it as pinned.
  const NumEffectState state(
      placePieces({{B, 5, 5, KING}, {W, 1, 1, KING}, {W, 5, 3, PAWN}, {B, 4, 5, GOLD}, {W, 1, 5, ROOK}}));
  const Position king = state.kingSquareOf(BLACK);
  const int gold = state.boardWord(Position(4, 5)).number();
  ASSERT_TRUE(state.pinMask(BLACK).test(gold));
  EXPECT_NE(makeKing8Info<BLACK>(state, king).unguardedTargets() & (1u << U), 0u);
  EXPECT_EQ(makeKing8Info<BLACK>(state, king, PieceMask()).unguardedTargets() & (1u << U), 0u);
  EXPECT_EQ(makeKing8InfoAgainst(WHITE, state, PieceMask()), makeKing8Info<BLACK>(state, king, PieceMask()));
}

// WHITE has no king on the board, so its summary is 0. BLACK's summary is nonzero.
TEST(King8InfoTest, OnlyKingsOnTheBoardGetASummary) {
  const NumEffectState state(placePieces({{B, 5, 5, KING}, {W, 5, 3, GOLD}}));
  EXPECT_NE(state.king8Info(BLACK), 0u);
  EXPECT_EQ(state.king8Info(WHITE), 0u);
}

// Three hundred seeds, with hand percentages from 0 to 59. Every tenth seed places no WHITE king,
// which exercises the skip in expectMatchesReference.
TEST(King8InfoTest, MatchesPlainRecomputationOnRandomPlacements) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    test::RandomPositionOptions options;
    options.handPercent = static_cast<int>(rng() % 60);
    options.whiteKing = seed % 10 != 0;
    expectMatchesReference(test::randomPosition(rng, options), "random placement");
  }
}

// Six seeds, with game-length arguments from 30 (seed 1) to 80 (seed 6).
TEST(King8InfoTest, MatchesPlainRecomputationAlongRandomGames) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    expectMatchesReference(test::randomGamePosition(rng, 20 + 10 * static_cast<int>(seed)), "random game");
  }
}

}  // namespace
}  // namespace zuk::state

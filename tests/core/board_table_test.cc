/*
 * Checks the static geometry tables: DirectionOffsetTable's step for each direction and player,
 * PieceNumberPtypeTable's piece-number runs, and BoardTable's per-pair lookups of line direction,
 * unit step and short offsets. Offsets are 16 dx + dy, so one file over is ±16 and one rank over
 * is ±1. Hand cases pin neighbours, far lines, knight jumps and the collisions where |dy| 8 makes
 * two pairs share one offset. A full walk of all 81 × 81 square pairs then compares each lookup
 * with direct geometry.
 */
#include "core/board_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zuk {
namespace {

TEST(DirectionOffsetTableTest, StepsOfAllDirectionsForBothPlayers) {
  // BLACK's steps, one per Direction: the last eight repeat the first eight as the long
  // directions, and the two between are the (±1, -2) jumps 14 and -18.
  const int black[DIRECTION_SIZE] = {15, -1, -17, 16, -16, 17, 1, -15, 14, -18, 15, -1, -17, 16, -16, 17, 1, -15};
  for (int d = 0; d < DIRECTION_SIZE; ++d) {
    const Direction direction = static_cast<Direction>(d);
    EXPECT_EQ(DirectionOffsetTable::offset(direction).intValue(), black[d]) << direction;
    // WHITE's step is BLACK's negated, and the template form for BLACK must agree with the runtime
    // one.
    EXPECT_EQ(DirectionOffsetTable::offset(WHITE, direction).intValue(), -black[d]) << direction;
    EXPECT_EQ(DirectionOffsetTable::offset<BLACK>(direction).intValue(), black[d]) << direction;
  }
}

TEST(PieceNumberPtypeTableTest, NumberRangesOfEachKind) {
  struct Case {
    int first;
    int last;
    Ptype ptype;
  };
  // The runs are contiguous per kind and together cover the forty numbers 0 to 39 with no gap.
  const Case cases[] = {{0, 17, PAWN},  {18, 21, KNIGHT}, {22, 25, SILVER}, {26, 29, GOLD},
                        {30, 31, KING}, {32, 35, LANCE},  {36, 37, BISHOP}, {38, 39, ROOK}};
  for (const Case& c : cases)
    for (int n = c.first; n <= c.last; ++n) EXPECT_EQ(PieceNumberPtypeTable::ptype(n), c.ptype) << n;
}

struct LineCase {
  Position from;
  Position to;
  Direction longDirection;  // 0 when not on a line
  int unitStep;
  Direction shortDirection;
  int shortOffset;
  int shortOffsetNotKnight;
};

TEST(BoardTableTest, LinesDirectionsAndStepsOfSquarePairs) {
  const Direction NONE = BoardTable::NO_DIRECTION;
  const LineCase cases[] = {
      // neighbours get the long direction too
      {Position(5, 5), Position(6, 4), LONG_UL, 15, UL, 15, 15},
      {Position(5, 5), Position(5, 4), LONG_U, -1, U, -1, -1},
      {Position(5, 5), Position(4, 4), LONG_UR, -17, UR, -17, -17},
      {Position(5, 5), Position(6, 5), LONG_L, 16, L, 16, 16},
      {Position(5, 5), Position(4, 5), LONG_R, -16, R, -16, -16},
      {Position(5, 5), Position(6, 6), LONG_DL, 17, DL, 17, 17},
      {Position(5, 5), Position(5, 6), LONG_D, 1, D, 1, 1},
      {Position(5, 5), Position(4, 6), LONG_DR, -15, DR, -15, -15},
      // far apart: corner to corner, edge to edge
      {Position(1, 1), Position(9, 9), LONG_DL, 17, DL, 17, 17},
      {Position(9, 9), Position(1, 1), LONG_UR, -17, UR, -17, -17},
      {Position(9, 1), Position(1, 9), LONG_DR, -15, DR, -15, -15},
      {Position(5, 1), Position(5, 9), LONG_D, 1, D, 1, 1},
      {Position(1, 3), Position(9, 3), LONG_L, 16, L, 16, 16},
      // knight jumps of both players: only the short offsets with knights know them
      {Position(5, 5), Position(6, 3), Direction(0), 0, NONE, 14, 0},
      {Position(5, 5), Position(4, 3), Direction(0), 0, NONE, -18, 0},
      {Position(5, 5), Position(6, 7), Direction(0), 0, NONE, 18, 0},
      {Position(5, 5), Position(4, 7), Direction(0), 0, NONE, -14, 0},
      // no line
      {Position(5, 5), Position(5, 5), Direction(0), 0, NONE, 0, 0},
      {Position(1, 1), Position(3, 2), Direction(0), 0, NONE, 0, 0},
      {Position(2, 8), Position(9, 2), Direction(0), 0, NONE, 0, 0},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    EXPECT_EQ(BoardTable::longDirection(c.from, c.to), c.longDirection);
    EXPECT_EQ(BoardTable::unitStep(c.from, c.to).intValue(), c.unitStep);
    EXPECT_EQ(BoardTable::shortDirection(c.from, c.to), c.shortDirection);
    // For a knight pair shortOffset gives the jump itself, e.g. (5, 5) to (6, 3) is 16·1 + (-2) =
    // 14, while shortOffsetNotKnight gives 0.
    EXPECT_EQ(BoardTable::shortOffset(c.from, c.to).intValue(), c.shortOffset);
    EXPECT_EQ(BoardTable::shortOffsetNotKnight(c.from, c.to).intValue(), c.shortOffsetNotKnight);
  }
}

TEST(BoardTableTest, OffsetColumnsReadTheLineAtTheirCollisionsButOffset32ColumnsDoNot) {
  // From file x rank 9 to file x+1 rank 1 is (1, -8): Offset 8, the same as (0, 8).
  struct Case {
    Position from;
    Position to;
    Direction collidingDirection;
    int collidingStep;
  };
  // (1, 1) to (8, 9) is (7, 8), offset 120, the same as (8, -8) on the UL diagonal. Lookups keyed
  // by Offset read the colliding line's entry, while longDirection and shortOffsetNotKnight report
  // no line.
  const Case cases[] = {{Position(3, 9), Position(4, 1), D, 1},
                        {Position(4, 1), Position(3, 9), U, -1},
                        {Position(1, 1), Position(8, 9), UL, 15},
                        {Position(8, 9), Position(1, 1), DR, -15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.from << " -> " << c.to);
    EXPECT_EQ(BoardTable::shortDirection(c.from, c.to), c.collidingDirection);
    EXPECT_EQ(BoardTable::unitStep(c.from, c.to).intValue(), c.collidingStep);
    EXPECT_EQ(BoardTable::longDirection(c.from, c.to), Direction(0));
    EXPECT_EQ(BoardTable::shortOffsetNotKnight(c.from, c.to).intValue(), 0);
  }
}

// Every pair of board squares against plain geometry; the Offset columns may differ only at
// the collisions of |dy| = 8.
TEST(BoardTableTest, AllBoardPairsAgreeWithGeometry) {
  for (int fx = 1; fx <= 9; ++fx)
    for (int fy = 1; fy <= 9; ++fy)
      for (int tx = 1; tx <= 9; ++tx)
        for (int ty = 1; ty <= 9; ++ty) {
          const Position from(fx, fy), to(tx, ty);
          const int dx = tx - fx, dy = ty - fy;
          // A pair is on a line when the squares differ and share a file, a rank or a diagonal;
          // (1, 1) to (3, 2) is (2, 1) and fails all three.
          const bool onLine = (dx != 0 || dy != 0) && (dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy));
          const int sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
          // The unit step is built from the signs of dx and dy, e.g. (9, 9) to (1, 1) gives
          // 16·(-1) - 1 = -17, matching the UR case above.
          const int unit = onLine ? 16 * sx + sy : 0;
          const bool knight = std::abs(dx) == 1 && std::abs(dy) == 2;
          SCOPED_TRACE(::testing::Message() << from << " -> " << to);
          ASSERT_EQ(BoardTable::shortOffsetNotKnight(from, to).intValue(), unit);
          ASSERT_EQ(BoardTable::shortOffset(from, to).intValue(), knight ? 16 * dx + dy : unit);
          ASSERT_EQ(BoardTable::longDirection(from, to) != Direction(0), onLine);
          if (onLine) {
            ASSERT_EQ(DirectionOffsetTable::offset(BoardTable::longDirection(from, to)).intValue(), unit);
            ASSERT_EQ(DirectionOffsetTable::offset(BoardTable::shortDirection(from, to)).intValue(), unit);
            ASSERT_EQ(BoardTable::unitStep(from, to).intValue(), unit);
          } else if (std::abs(dy) != 8) {
            ASSERT_EQ(BoardTable::shortDirection(from, to), BoardTable::NO_DIRECTION);
            ASSERT_EQ(BoardTable::unitStep(from, to).intValue(), 0);
          }
        }
}

TEST(BoardTableTest, PlayerFramesTurnDirectionsRound) {
  // Seen by WHITE, the square straight below (toward rank 9) is "forward".
  EXPECT_EQ(BoardTable::shortDirection<WHITE>(Position(5, 5), Position(5, 7)), U);
  EXPECT_EQ(BoardTable::shortDirection<BLACK>(Position(5, 5), Position(5, 7)), D);
  EXPECT_EQ(BoardTable::longDirection<WHITE>(Position(5, 5), Position(3, 3)), LONG_DL);
  // WHITE's frame turns the board half round, so the same (-2, -2) pair is LONG_DL for WHITE and
  // LONG_UR for BLACK.
  EXPECT_EQ(BoardTable::longDirection<BLACK>(Position(5, 5), Position(3, 3)), LONG_UR);
}

}  // namespace
}  // namespace zuk

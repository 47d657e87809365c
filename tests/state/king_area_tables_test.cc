/*
 * Checks three king-area lookup tables and the King8Info mask table against sets and masks rebuilt
 * by hand. The 3x3 and 5x5 areas are blocks around the square, cut off at the board edge. The 5x3
 * area is a block five files wide and three ranks tall, moved inward so it always fits whole on
 * the board. Direct indices the test treats as off the board must read as a set whose first word
 * has every bit set. The masks are checked for each player's frame, with a direction's bit kept
 * only when its neighbour lies in files and ranks 2..8.
 */
#include "state/king_area_tables.h"

#include "core/direction.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zuk {
namespace {

// The squares of files fromX..toX and ranks fromY..toY, built square by square.
SquareSet rectangle(int fromX, int toX, int fromY, int toY) {
  SquareSet set{};
  // The ranges passed here are never empty: after clipping to 1..9, fromX stays at most toX for
  // every square, so each expected set holds at least the square itself.
  for (int x = fromX; x <= toX; ++x)
    for (int y = fromY; y <= toY; ++y) set.set(Position(x, y));
  return set;
}

TEST(KingAreaTablesTest, AreasOfWorkedExamples) {
  struct Case {
    const char* table;
    SquareSet actual;
    SquareSet expected;
  };
  const Case cases[] = {
      {"3x3 11", Area3x3Table::area(Position(1, 1)), rectangle(1, 2, 1, 2)},
      {"3x3 95", Area3x3Table::area(Position(9, 5)), rectangle(8, 9, 4, 6)},
      {"3x3 55", Area3x3Table::area(Position(5, 5)), rectangle(4, 6, 4, 6)},
      {"5x5 11", Area5x5Table::area(Position(1, 1)), rectangle(1, 3, 1, 3)},
      {"5x5 55", Area5x5Table::area(Position(5, 5)), rectangle(3, 7, 3, 7)},
      {"5x3 11", Area5x3InnerTable::area(Position(1, 1)), rectangle(1, 5, 1, 3)},
      {"5x3 32", Area5x3InnerTable::area(Position(3, 2)), rectangle(1, 5, 1, 3)},
      {"5x3 99", Area5x3InnerTable::area(Position(9, 9)), rectangle(5, 9, 7, 9)},
      {"5x3 51", Area5x3InnerTable::area(Position(5, 1)), rectangle(3, 7, 1, 3)},
  };
  // The table label printed on failure tells which of the nine cases broke.
  for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.table;
}

TEST(KingAreaTablesTest, EveryBoardSquareAgainstClippedAndShiftedBlocks) {
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Position p(x, y);
      EXPECT_EQ(Area3x3Table::area(p),
                rectangle(std::max(1, x - 1), std::min(9, x + 1), std::max(1, y - 1), std::min(9, y + 1)));
      EXPECT_EQ(Area5x5Table::area(p),
                rectangle(std::max(1, x - 2), std::min(9, x + 2), std::max(1, y - 2), std::min(9, y + 2)));
      // Clamping the centre keeps the whole block on the board. For x=1 the centre becomes 3,
      // giving files 1..5, and for y=9 it becomes 8, giving ranks 7..9, as in the 9-9 case above.
      const int cx = std::clamp(x, 3, 7), cy = std::clamp(y, 2, 8);
      EXPECT_EQ(Area5x3InnerTable::area(p), rectangle(cx - 2, cx + 2, cy - 1, cy + 1)) << p;
    }
}

TEST(KingAreaTablesTest, NonBoardEntriesReadAsAllChanged) {
  // First word all ones and the other two words zero: the value every table returns for these
  // direct indices.
  const SquareSet notASquare{{~std::uint64_t{0}, 0, 0}};
  for (int index : {0, 1, 17, 27, 160, 255}) {
    const Position p = Position::makeDirect(index);
    EXPECT_EQ(Area3x3Table::area(p), notASquare) << index;
    EXPECT_EQ(Area5x5Table::area(p), notASquare) << index;
    EXPECT_EQ(Area5x3InnerTable::area(p), notASquare) << index;
  }
}

TEST(King8InfoMaskTableTest, MasksOfWorkedExamples) {
  // Every mask clears bits 48..51 and keeps all other bits except the direction bits it removes.
  const std::uint64_t countCleared = ~(std::uint64_t{0xf} << 48);
  auto lane1 = [](std::initializer_list<Direction> ds) {
    std::uint64_t bits = 0;
    // Direction d owns bit 8 + d, so the eight directions fill bits 8..15.
    for (Direction d : ds) bits |= std::uint64_t{1} << (8 + d);
    return bits;
  };
  // From 5-5 every neighbour lies inside files and ranks 2..8, so neither player loses a direction
  // bit.
  EXPECT_EQ(King8InfoMaskTable::mask(BLACK, Position(5, 5)), countCleared);
  EXPECT_EQ(King8InfoMaskTable::mask(WHITE, Position(5, 5)), countCleared);
  // The same five squares around 2-2, named in each player's frame.
  EXPECT_EQ(King8InfoMaskTable::mask(BLACK, Position(2, 2)), countCleared & ~lane1({UL, U, UR, R, DR}));
  EXPECT_EQ(King8InfoMaskTable::mask(WHITE, Position(2, 2)), countCleared & ~lane1({UL, L, DL, D, DR}));
  // A direct index off the board gives the same mask as the centre square.
  EXPECT_EQ(King8InfoMaskTable::mask(BLACK, Position::makeDirect(0)), countCleared);
}

// A liberty survives the mask exactly when its square lies in files and ranks 2..8.
TEST(King8InfoMaskTableTest, LibertiesOnTheOuterRingAreRemovedForBothPlayers) {
  // One unit step per Direction value 0..7 in BLACK's frame; WHITE's step is negated. For BLACK at
  // 2-2, direction 1 steps to 2-1, which is outside 2..8, so bit 9 is cleared.
  const int step[8][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  for (Player p : {BLACK, WHITE})
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y) {
        const std::uint64_t mask = King8InfoMaskTable::mask(p, Position(x, y));
        EXPECT_EQ(mask >> 48 & 0xf, 0u);
        // Setting the whole byte 8..15 must give back the count-cleared mask, so no bit outside
        // that byte is ever dropped.
        EXPECT_EQ(mask | (std::uint64_t{0xff} << 8), ~(std::uint64_t{0xf} << 48));
        for (int d = 0; d < 8; ++d) {
          const int sign = p == BLACK ? 1 : -1;
          const int nx = x + sign * step[d][0], ny = y + sign * step[d][1];
          const bool inner = nx >= 2 && nx <= 8 && ny >= 2 && ny <= 8;
          EXPECT_EQ((mask >> (8 + d) & 1) != 0, inner) << p << " " << Position(x, y) << " " << d;
        }
      }
}

}  // namespace
}  // namespace zuk

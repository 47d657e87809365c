/*
 * Checks the two centring tables. Each on-board square maps to the nearest square around which a
 * 3x3 or 5x3 window fits on the board, and each off-board index maps to index 0.
 */
#include "core/centering_3x3_table.h"
#include "core/centering_5x3_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zuk {
namespace {

TEST(CenteringTablesTest, WorkedExamples) {
  EXPECT_EQ(Centering5x3Table::centre(Position(1, 1)), Position(3, 2));
  EXPECT_EQ(Centering5x3Table::centre(Position(9, 9)), Position(7, 8));
  EXPECT_EQ(Centering5x3Table::centre(Position(5, 5)), Position(5, 5));
  EXPECT_EQ(Centering3x3Table::centre(Position(1, 9)), Position(2, 8));
  EXPECT_EQ(Centering3x3Table::centre(Position(5, 5)), Position(5, 5));
}

// 3x3 clamps file and rank to 2 to 8. 5x3 clamps the file to 3 to 7 and the rank to 2 to 8, so
// square 11 goes to 32.
TEST(CenteringTablesTest, EveryIndexIsTheClampedSquareOrZero) {
  for (int index = 0; index < Position::SIZE; ++index) {
    const Position p = Position::makeDirect(index);
    if (!p.isOnBoard()) {
      EXPECT_EQ(Centering3x3Table::centre(p).index(), 0) << index;
      EXPECT_EQ(Centering5x3Table::centre(p).index(), 0) << index;
      continue;
    }
    EXPECT_EQ(Centering3x3Table::centre(p), Position(std::clamp(p.x(), 2, 8), std::clamp(p.y(), 2, 8)));
    EXPECT_EQ(Centering5x3Table::centre(p), Position(std::clamp(p.x(), 3, 7), std::clamp(p.y(), 2, 8)));
  }
}

}  // namespace
}  // namespace zuk

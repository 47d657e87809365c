/*
 * Checks PtypeProgressTable against fixed data: the weight of each piece type, the value of chosen
 * pieces on chosen squares and in hand, and the rule that WHITE's value at a square equals BLACK's
 * at the square turned round, with every off-board cell worth 0.
 */
#include "eval/ptype_progress_table.h"

#include <gtest/gtest.h>

namespace zuk {
namespace {

TEST(PtypeProgressTableTest, WeightsOfEveryType) {
  const int weights[PTYPE_SIZE] = {0, 0, 2, 5, 5, 7, 7, 10, 15, 8, 2, 5, 5, 7, 7, 10};
  for (int t = 0; t < PTYPE_SIZE; ++t) EXPECT_EQ(PtypeProgressTable::weight(static_cast<Ptype>(t)), weights[t]) << t;
}

TEST(PtypeProgressTableTest, ValuesOfWorkedExamples) {
  struct Case {
    Player owner;
    Ptype ptype;
    Position square;
    int value;
  };
  // Worked pairs across the sides: WHITE's rook on (5,8) and (5,6) gives 40 and 30, which are
  // BLACK's values on (5,2) and (5,4), the same squares turned round; a rook in hand is 20 for
  // either owner.
  const Case cases[] = {
      {BLACK, ROOK, Position(5, 2), 40},    {BLACK, ROOK, Position(5, 4), 30}, {BLACK, ROOK, Position(5, 5), 20},
      {BLACK, ROOK, Position(5, 6), 10},    {BLACK, ROOK, Position(5, 7), 0},  {WHITE, ROOK, Position(5, 8), 40},
      {WHITE, ROOK, Position(5, 6), 30},    {WHITE, ROOK, Position(5, 3), 0},  {BLACK, ROOK, Position::STAND(), 20},
      {WHITE, ROOK, Position::STAND(), 20}, {BLACK, KING, Position(5, 9), 0},  {WHITE, KING, Position(5, 1), 0},
      {BLACK, KING, Position(5, 1), 60},    {BLACK, PPAWN, Position(1, 3), 8}, {WHITE, PTYPE_EDGE, Position(1, 9), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PtypeProgressTable::value(newPtypeO(c.owner, c.ptype), c.square), c.value)
        << c.owner << " " << c.ptype << " " << c.square;
}

// WHITE's table is BLACK's with the board turned round; non-board cells are 0.
TEST(PtypeProgressTableTest, WhiteIsBlackTurnedRoundAndBorderCellsAreZero) {
  for (int t = 0; t < PTYPE_SIZE; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    // Index 0 is skipped, and every other direct index is visited, border cells included.
    for (int index = 1; index < Position::SIZE; ++index) {
      const Position p = Position::makeDirect(index);
      const int black = PtypeProgressTable::value(newPtypeO(BLACK, ptype), p);
      if (!p.isOnBoard()) {
        EXPECT_EQ(black, 0);
        EXPECT_EQ(PtypeProgressTable::value(newPtypeO(WHITE, ptype), p), 0);
        continue;
      }
      EXPECT_EQ(PtypeProgressTable::value(newPtypeO(WHITE, ptype), p.rotate180()), black) << ptype << " " << p;
    }
  }
}

}  // namespace
}  // namespace zuk

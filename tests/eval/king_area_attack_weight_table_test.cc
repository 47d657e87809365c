#include "eval/king_area_attack_weight_table.h"

#include "core/direction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace zuk::eval {
namespace {

using Table = KingAreaAttackWeightTable;

TEST(KingAreaAttackWeightTableTest, AreaWeightsOfCornerAndEdgeKingsForBothOwners) {
  struct Case {
    Position king;
    int weights[15];
  };
  const Case cases[] = {
      {Position(5, 1), {14, 14, 14, 15, 15, 15, 16, 16, 16, 15, 15, 15, 14, 14, 14}},
      {Position(1, 1), {16, 16, 16, 15, 15, 15, 14, 14, 14, 13, 13, 13, 12, 12, 12}},
      {Position(9, 9), {12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15, 16, 16, 16}},
  };
  for (const Case& c : cases) {
    for (const Player p : {BLACK, WHITE}) {
      for (int k = 0; k < Table::AREA_SIZE; ++k) {
        EXPECT_EQ(Table::areaWeight(p, c.king, k), c.weights[k]) << c.king << " " << p << " k=" << k;
        EXPECT_EQ(Table::evalAreaWeight(p, c.king, k), c.weights[k]) << c.king << " " << p << " k=" << k;
      }
    }
  }
}

// Every king square: 16 minus the file distance of the area square, the area found by moving
// the king inward until five files by three ranks fit; other indexes 0.
TEST(KingAreaAttackWeightTableTest, EveryWeightIsSixteenLessTheFileDistance) {
  for (int index = 0; index < Position::SIZE; ++index) {
    const Position king = Position::makeDirect(index);
    for (const Player p : {BLACK, WHITE}) {
      for (int k = 0; k < Table::AREA_SIZE; ++k) {
        const int expected = king.isOnBoard() ? 16 - std::abs(std::clamp(king.x(), 3, 7) - 2 + k / 3 - king.x()) : 0;
        EXPECT_EQ(Table::areaWeight(p, king, k), expected) << index;
        EXPECT_EQ(Table::evalAreaWeight(p, king, k), expected) << index;
      }
    }
  }
}

TEST(KingAreaAttackWeightTableTest, HandWeights) {
  const int expected[PTYPE_SIZE] = {0, 0, 1, 4, 8, 8, 12, 12, 0, 8, 1, 4, 8, 8, 12, 12};
  for (int t = 0; t < PTYPE_SIZE; ++t) EXPECT_EQ(Table::handWeight(static_cast<Ptype>(t)), expected[t]) << t;
}

std::string textOf(const LineRange& range) {
  std::ostringstream os;
  printLineRange(os, range);
  return os.str();
}

// The line look-ups for a king two ranks ahead of the piece (relative (0, -2) in BLACK's frame):
// the forward line enters the window at once and stays in it for three steps.
TEST(KingAreaAttackWeightTableTest, LineRangesAndShortAttacksOfAKingTwoRanksAhead) {
  EXPECT_EQ(textOf(Table::kingLineRange(U, Offset32(0, -2))), "(offset(-1),1,3)");
  EXPECT_EQ(textOf(Table::kingLineRange(D, Offset32(0, -2))), "(offset(0),0,0)");
  EXPECT_EQ(textOf(Table::lineRange(newPtypeO(BLACK, LANCE), Offset32(0, -2), 0)), "(offset(-1),1,3)");
  EXPECT_EQ(Table::lineRange(newPtypeO(BLACK, LANCE), Offset32(0, -2), 1).offset, 0);
  EXPECT_EQ(textOf(Table::lineRange(newPtypeO(WHITE, LANCE), Offset32(0, 2), 0)), "(offset(1),1,3)");
  // A rook: only its forward line reaches the window.
  EXPECT_EQ(textOf(Table::lineRange(newPtypeO(BLACK, ROOK), Offset32(0, -2), 0)), "(offset(-1),1,3)");
  EXPECT_EQ(Table::lineRange(newPtypeO(BLACK, ROOK), Offset32(0, -2), 1).offset, 0);
  // A gold reaches three window squares with one step (the three forward ones).
  EXPECT_EQ(Table::shortAttack(newPtypeO(BLACK, GOLD), Offset32(0, -2)), 24);
  EXPECT_EQ(Table::shortAttack(newPtypeO(BLACK, GOLD), Offset32(0, 0)), 48);
  EXPECT_EQ(Table::shortAttack(newPtypeO(WHITE, GOLD), Offset32(0, 2)), 24);
}

}  // namespace
}  // namespace zuk::eval

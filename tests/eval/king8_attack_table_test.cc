#include "eval/king8_attack_table.h"

#include "core/ptype_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zuk {
namespace {

TEST(King8AttackTableTest, WorkedExamples) {
  const PtypeO gold = newPtypeO(BLACK, GOLD);
  const PtypeO lance = newPtypeO(BLACK, LANCE);
  // Gold one square straight below the king.
  EXPECT_EQ(King8AttackTable::entry(gold, Position(5, 4), Position(5, 5)).attacksNeighbourhood, 1);
  // Gold four squares below: no step reaches the block and a gold has no line.
  EXPECT_EQ(King8AttackTable::entry(gold, Position(5, 4), Position(5, 8)).attacksNeighbourhood, 0);
  EXPECT_EQ(King8AttackTable::entry(gold, Position(5, 4), Position(5, 8)).lineOffset, 0);
  // Lance five squares below: its line enters the block four steps up.
  EXPECT_EQ(King8AttackTable::entry(lance, Position(5, 3), Position(5, 8)).attacksNeighbourhood, 0);
  EXPECT_EQ(King8AttackTable::entry(lance, Position(5, 3), Position(5, 8)).lineOffset, -4);
  // A WHITE lance looks the other way.
  EXPECT_EQ(King8AttackTable::entry(newPtypeO(WHITE, LANCE), Position(5, 8), Position(5, 3)).lineOffset, 4);
  EXPECT_EQ(King8AttackTable::entry(lance, Position(5, 8), Position(5, 3)).lineOffset, 0);
  // A bishop on 9-9 with the king on 5-4: its UR diagonal passes 5-5, right below the king,
  // four steps out.
  const PtypeO bishop = newPtypeO(BLACK, BISHOP);
  EXPECT_EQ(King8AttackTable::entry(bishop, Position(5, 4), Position(9, 9)).lineOffset, 4 * -17);
}

// The flag against a plain reading: some first step of the piece lands in the king's 3x3 block.
TEST(King8AttackTableTest, FlagIsSetExactlyWhenAFirstStepLandsInTheBlock) {
  const int steps[10][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}, {1, -2}, {-1, -2}};
  for (Player owner : {BLACK, WHITE})
    for (int t = PPAWN; t <= ROOK; ++t) {
      const Ptype ptype = static_cast<Ptype>(t);
      const int sign = owner == BLACK ? 1 : -1;
      for (int u = -8; u <= 8; ++u)
        for (int v = -8; v <= 8; ++v) {
          bool expected = false;
          for (int d = 0; d < 18; ++d) {
            if (!PtypeTable::hasMove(ptype, static_cast<Direction>(d))) continue;
            const int* s = steps[d < 10 ? d : d - 10];
            if (std::abs(sign * s[0] - u) <= 1 && std::abs(sign * s[1] - v) <= 1) expected = true;
          }
          EXPECT_EQ(King8AttackTable::entry(newPtypeO(owner, ptype), Offset32(u, v)).attacksNeighbourhood,
                    expected ? 1 : 0)
              << owner << " " << ptype << " (" << u << "," << v << ")";
        }
    }
}

// Short-moving kinds never carry a line offset; a given offset is a whole number of steps of
// one of the kind's lines.
TEST(King8AttackTableTest, LineOffsetsFollowTheKindsLines) {
  for (Player owner : {BLACK, WHITE})
    for (int t = PPAWN; t <= ROOK; ++t) {
      const PtypeO v = newPtypeO(owner, static_cast<Ptype>(t));
      const bool slides = (PtypeTable::moveMask(static_cast<Ptype>(t)) >> LONG_UL) != 0;
      for (int i = 0; i < Offset32::SIZE; ++i) {
        const int offset = King8AttackTable::entry(v, Offset32::makeDirect(i + Offset32::MIN)).lineOffset;
        if (offset == 0) continue;
        ASSERT_TRUE(slides) << v;
        bool onLine = false;
        for (int d = LONG_UL; d <= LONG_DR; ++d) {
          if (!PtypeTable::hasMove(static_cast<Ptype>(t), static_cast<Direction>(d))) continue;
          const int s[8] = {15, -1, -17, 16, -16, 17, 1, -15};
          const int step = (owner == BLACK ? 1 : -1) * s[d - LONG_UL];
          for (int n = 1; n <= 8; ++n) onLine |= offset == n * step;
        }
        ASSERT_TRUE(onLine) << v << " " << offset;
      }
    }
}

}  // namespace
}  // namespace zuk

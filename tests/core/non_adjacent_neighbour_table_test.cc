/*
 * Tests NonAdjacentNeighbourTable: the board-index offsets of the eight king neighbours, and for
 * each neighbour the list of other neighbours more than one king step away. It also tests the
 * merged list for each 8-bit pattern of neighbours and the appending of the squares a direction
 * mask selects.
 */
#include "core/non_adjacent_neighbour_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace zuk {
namespace {

std::vector<int> asVector(const NonAdjacentNeighbourTable::IndexList& list) { return {list.begin(), list.end()}; }

TEST(NonAdjacentNeighbourTableTest, OffsetsAndListsOfEachNeighbour) {
  // Offsets count 16 per file and 1 per rank, so 17 is one file and one rank up, as the geometry
  // test's decoding assumes.
  const int offsets[8] = {17, 16, 15, 1, -1, -15, -16, -17};
  const std::vector<int> lists[8] = {{2, 4, 5, 6, 7}, {5, 6, 7},       {0, 3, 5, 6, 7}, {2, 4, 7},
                                     {0, 3, 5},       {0, 1, 2, 4, 7}, {0, 1, 2},       {0, 1, 2, 3, 5}};
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(NonAdjacentNeighbourTable::neighbourOffset(j).intValue(), offsets[j]);
    EXPECT_EQ(asVector(NonAdjacentNeighbourTable::neighbourList(j)), lists[j]) << j;
  }
}

TEST(NonAdjacentNeighbourTableTest, PatternListsOfWorkedExamples) {
  struct Case {
    unsigned pattern;
    std::vector<int> list;
  };
  // A pattern's list joins its members' lists in bit order and drops repeats. Pattern 5 takes
  // neighbour 0's list {2,4,5,6,7}, then adds 0 and 3 from neighbour 2's.
  const Case cases[] = {{0, {}}, {5, {2, 4, 5, 6, 7, 0, 3}}, {66, {5, 6, 7, 0, 1, 2}}, {255, {2, 4, 5, 6, 7, 0, 3, 1}}};
  for (const Case& c : cases)
    EXPECT_EQ(asVector(NonAdjacentNeighbourTable::patternList(c.pattern)), c.list) << c.pattern;
}

// Every pattern against geometry: a neighbour is listed when it is more than one king step
// from some member of the pattern, and only once.
TEST(NonAdjacentNeighbourTableTest, EveryPatternListsEachFarNeighbourOnce) {
  auto far = [](int i, int j) {
    const int a = NonAdjacentNeighbourTable::neighbourOffset(i).intValue();
    const int b = NonAdjacentNeighbourTable::neighbourOffset(j).intValue();
    // Rounds the offset to the nearest multiple of 16 for the file step and keeps the rest as the
    // rank step: 15 gives (1, -1) and -15 gives (-1, 1).
    const int ax = (a + 8) >> 4, ay = a - 16 * ax, bx = (b + 8) >> 4, by = b - 16 * bx;
    return std::max(std::abs(ax - bx), std::abs(ay - by)) > 1;
  };
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    std::vector<int> expected;
    for (int j = 0; j < 8; ++j) {
      bool listed = false;
      for (int i = 0; i < 8; ++i)
        if ((pattern >> i & 1) && far(i, j)) listed = true;
      if (listed) expected.push_back(j);
    }
    std::vector<int> got = asVector(NonAdjacentNeighbourTable::patternList(pattern));
    // Sorting leaves only membership to compare, and a neighbour listed twice still shows up as a
    // duplicate.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected) << pattern;
  }
}

TEST(NonAdjacentNeighbourTableTest, AppendsSquaresOfTheMaskLowestBitFirst) {
  FixedVector<Position, 8> squares;
  // Bits 0, 2 and 7 select offsets 17, 15 and -17 from 5-5, appended in that order.
  NonAdjacentNeighbourTable::appendSquaresByDirectionMask(0b10000101, Position(5, 5), squares);
  EXPECT_EQ((std::vector<Position>(squares.begin(), squares.end())),
            (std::vector<Position>{Position(6, 6), Position(6, 4), Position(4, 4)}));
  FixedVector<std::uint8_t, 8> bytes;
  // A byte container receives each square's index rather than the Position.
  NonAdjacentNeighbourTable::appendSquaresByDirectionMask(0b00010000, Position(5, 5), bytes);
  ASSERT_EQ(bytes.size(), 1u);
  EXPECT_EQ(bytes[0], Position(5, 4).index());
}

}  // namespace
}  // namespace zuk

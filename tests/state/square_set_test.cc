/*
 * Tests that SquareSet keeps the 81 board squares in words 0 and 1 with one distinct bit per
 * square, prints as nine rank lines, and leaves word 2 out of intersection.
 */
#include "state/square_set.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zuk {
namespace {

TEST(SquareSetTest, BoardSquaresLiveInWordsZeroAndOne) {
  struct Case {
    Position square;
    int bit;
  };
  // The cases include the first and last squares and both sides of the word boundary: bit 63 is
  // the last of word 0 and bit 64 the first of word 1.
  const Case cases[] = {
      {Position(1, 1), 14}, {Position(1, 9), 22}, {Position(5, 2), 63}, {Position(5, 3), 64}, {Position(9, 9), 118}};
  for (const Case& c : cases) {
    EXPECT_EQ(SquareSet::bitIndex(c.square), c.bit) << c.square;
    SquareSet set{};
    set.set(c.square);
    // c.bit >> 6 picks the word and c.bit & 63 the bit inside it, so bit 64 means word 1, bit 0.
    EXPECT_EQ(set.words[c.bit >> 6], std::uint64_t{1} << (c.bit & 63)) << c.square;
    EXPECT_EQ(set.words[2], 0u);
    EXPECT_TRUE(set.test(c.square));
    set.reset(c.square);
    EXPECT_FALSE(set.any());
  }
}

TEST(SquareSetTest, DistinctSquaresHaveDistinctBits) {
  SquareSet set{};
  int count = 0;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      EXPECT_FALSE(set.test(Position(x, y)));
      set.set(Position(x, y));
      ++count;
    }
  // 81 set bits across the two words means no two squares share a bit and none falls into word 2.
  EXPECT_EQ(__builtin_popcountll(set.words[0]) + __builtin_popcountll(set.words[1]), count);
}

TEST(SquareSetTest, TextFormHasRanksAsLinesAndFileNineFirst) {
  SquareSet set{};
  set.set(Position(9, 1));
  set.set(Position(1, 9));
  set.set(Position(5, 5));
  std::ostringstream os;
  set.print(os);
  // The first row is rank 1 with file 9 in its first column, so (9,1) is the first character and
  // (1,9) the last character of the ninth row.
  EXPECT_EQ(os.str(),
            "100000000\n000000000\n000000000\n000000000\n000010000\n"
            "000000000\n000000000\n000000000\n000000001\n");
}

TEST(SquareSetTest, IntersectionLooksAtBoardWordsOnly) {
  SquareSet a{}, b{};
  a.set(Position(3, 3));
  b.words[2] = a.words[2] = 1;  // border cells only
  EXPECT_FALSE(a.intersects(b));
  b.set(Position(3, 3));
  EXPECT_TRUE(a.intersects(b));
  EXPECT_TRUE((a & b).test(Position(3, 3)));
}

}  // namespace
}  // namespace zuk

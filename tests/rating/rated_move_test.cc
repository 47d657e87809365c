/*
 * Tests RatedMove, a move paired with a rating and an optimistic rating, and RatedMoveVector, a
 * list of them. The tests cover their text forms, the 16-bit storage of the ratings, sorting,
 * lookup by move and equality. Four fixed moves serve as data, and listOf fills every list through
 * pushBack in the order given.
 */
#include "rating/rated_move.h"

#include "support/text_of.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::rating {
namespace {

// The four moves differ in kind (a board move, a drop, a knight jump and a WHITE move) so that
// sorting and lookup can tell them apart.
const Move PAWN_UP(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK);
const Move ROOK_DROP(Position(5, 5), ROOK, BLACK);
const Move KNIGHT_JUMP(Position(2, 9), Position(3, 7), KNIGHT, PTYPE_EMPTY, false, BLACK);
const Move WHITE_GOLD(Position(4, 1), Position(4, 2), GOLD, PTYPE_EMPTY, false, WHITE);

using zuk::test::moveText;
using zuk::test::textOf;

// Keeps the given order, which the find and equality checks depend on.
RatedMoveVector listOf(const std::vector<RatedMove>& entries) {
  RatedMoveVector list;
  for (const RatedMove& e : entries) list.pushBack(e);
  return list;
}

TEST(RatedMove, TextFormFollowsTheMoveWithoutASeparator) {
  EXPECT_EQ(textOf(RatedMove(PAWN_UP, 350, 420)), moveText(PAWN_UP) + "+rate 350 420");
  EXPECT_EQ(textOf(RatedMove(ROOK_DROP, -120, 0)), moveText(ROOK_DROP) + "+rate -120 0");
}

// The whole RatedMove is asserted to take 8 bytes, and each rating keeps 16 bits: 32767 and -32768
// are the extremes, and 65536 + 12 comes back as 12.
TEST(RatedMove, RatingsAreKeptInSixteenBits) {
  const RatedMove rated(PAWN_UP, 32767, -32768);
  EXPECT_EQ(rated.rating(), 32767);
  EXPECT_EQ(rated.optimisticRating(), -32768);
  EXPECT_EQ(RatedMove(PAWN_UP, 65536 + 12, 0).rating(), 12) << "only the low 16 bits are stored";
  EXPECT_EQ(sizeof(RatedMove), 8u);
}

// An empty list prints only the header and the closing empty line.
TEST(RatedMoveVector, TextFormHasOneEntryPerLineAndEndsWithAnEmptyLine) {
  EXPECT_EQ(textOf(RatedMoveVector()), "RatedMoves\n\n");
  const RatedMoveVector list = listOf({{PAWN_UP, 10, 20}, {ROOK_DROP, -5, 0}});
  EXPECT_EQ(textOf(list), "RatedMoves\n" + textOf(list[0]) + "\n" + textOf(list[1]) + "\n\n");
}

// The expected order is descending by rating, then descending by optimistic rating, then ascending
// by move word compared as signed. ROOK_DROP (100, 250) therefore precedes the three (100, 100)
// entries, and among those WHITE_GOLD's negative word comes first.
TEST(RatedMoveVector, SortsByRatingThenOptimisticRatingThenMoveWord) {
  // WHITE_GOLD's word is negative, so it is the smallest word of the three equal entries.
  RatedMoveVector list = listOf({
      {PAWN_UP, 100, 100},
      {KNIGHT_JUMP, 300, 300},
      {ROOK_DROP, 100, 250},
      {WHITE_GOLD, 100, 100},
      {Move(Position(1, 1), Position(1, 2), GOLD, PTYPE_EMPTY, false, BLACK), 100, 100},
      {Move(Position(9, 5), PAWN, BLACK), -40, 500},
  });
  list.sort();
  // Asserting the sign makes the tie-break check below rest on a word that is really negative.
  ASSERT_LT(WHITE_GOLD.intValue(), 0);
  std::vector<int> ratings;
  for (const RatedMove& r : list) ratings.push_back(r.rating());
  EXPECT_EQ(ratings, (std::vector<int>{300, 100, 100, 100, 100, -40}));
  EXPECT_EQ(list[1].move(), ROOK_DROP) << "the higher optimistic rating first";
  EXPECT_EQ(list[2].move(), WHITE_GOLD) << "then the smaller move word, compared as signed";
  EXPECT_LT(list[3].move().intValue(), list[4].move().intValue());
}

// find returns a pointer into the list, to the first entry holding the move, or nullptr when none
// does. One differing optimistic rating or one missing entry makes two lists unequal.
TEST(RatedMoveVector, FindAndEquality) {
  const RatedMoveVector list = listOf({{PAWN_UP, 10, 20}, {ROOK_DROP, -5, 0}, {PAWN_UP, 1, 1}});
  ASSERT_NE(list.find(PAWN_UP), nullptr);
  EXPECT_EQ(list.find(PAWN_UP), &list[0]) << "the first entry holding the move";
  EXPECT_EQ(list.find(ROOK_DROP)->rating(), -5);
  EXPECT_EQ(list.find(KNIGHT_JUMP), nullptr);

  EXPECT_TRUE(list == listOf({{PAWN_UP, 10, 20}, {ROOK_DROP, -5, 0}, {PAWN_UP, 1, 1}}));
  EXPECT_FALSE(list == listOf({{PAWN_UP, 10, 21}, {ROOK_DROP, -5, 0}, {PAWN_UP, 1, 1}}));
  EXPECT_FALSE(list == listOf({{PAWN_UP, 10, 20}, {ROOK_DROP, -5, 0}}));
  EXPECT_TRUE(RatedMoveVector() == RatedMoveVector());
}

}  // namespace
}  // namespace zuk::rating

/*
 * Checks the hash random table, whose entries hold five 32-bit words and are looked up by square
 * and PtypeO. Board entries are consecutive draws of boost's mt11213b seeded with 5489, four draws
 * per entry. Stand entries instead hold one count unit in the fifth word.
 */
#include "core/hash_random_table.h"

#include <gtest/gtest.h>
#include <boost/random/mersenne_twister.hpp>

#include <set>
#include <tuple>

namespace zuk {
namespace {

TEST(HashRandomTableTest, HoldsTheFirstDrawsOfTheFixedSeedGenerator) {
  // Slot 0 (WHITE's PTYPE_EMPTY), square 1 takes draws 1-4; bit 0 of word 0 is cleared.
  const HashRandomEntry& first = HashRandomTable::entry(1, -16);
  EXPECT_EQ(first.words[0], 4013899582u);
  EXPECT_EQ(first.words[1], 1879581045u);
  EXPECT_EQ(first.words[2], 3673615093u);
  EXPECT_EQ(first.words[3], 706127422u);
  EXPECT_EQ(first.words[4], 0u);
  EXPECT_EQ(HashRandomTable::entry(2, -16).words[0], 2743081796u);
  // Draw 10,000 (the published check value) lands in slot 9, square 205, word 3.
  EXPECT_EQ(HashRandomTable::entry(205, 9 - 16).words[3], 3809585648u);
}

// Entries are filled slot by slot, where the slot is PtypeO + 16, and within a slot square by
// square from 1 to 255. Word 0 has bit 0 cleared, and word 4 stays 0 on the board.
TEST(HashRandomTableTest, EveryBoardEntryFollowsTheSequenceSlotBySlotSquareBySquare) {
  boost::random::mt11213b reference(5489);
  for (int slot = 0; slot < 32; ++slot) {
    for (int square = 1; square < 256; ++square) {
      const HashRandomEntry& e = HashRandomTable::entry(square, slot - 16);
      ASSERT_EQ(e.words[0], static_cast<std::uint32_t>(reference()) & ~1u) << square << " " << slot;
      ASSERT_EQ(e.words[1], reference());
      ASSERT_EQ(e.words[2], reference());
      ASSERT_EQ(e.words[3], reference());
      ASSERT_EQ(e.words[4], 0u);
    }
  }
}

// On the stand only BLACK's eight basic types carry a value, a single bit in word 4 at a shift of
// their own. Words 0 to 3 stay zero.
TEST(HashRandomTableTest, HandEntriesCarryOneUnitOfBlackBasicTypesOnly) {
  struct Case {
    Ptype ptype;
    std::uint32_t word4;
  };
  const Case cases[] = {{KING, 1u << 28},   {GOLD, 1u << 24},  {PAWN, 1u << 18},  {LANCE, 1u << 14},
                        {KNIGHT, 1u << 10}, {SILVER, 1u << 6}, {BISHOP, 1u << 3}, {ROOK, 1u << 0}};
  for (const Case& c : cases) {
    const HashRandomEntry& e = HashRandomTable::entry(Position::STAND(), newPtypeO(BLACK, c.ptype));
    EXPECT_EQ(e.words[4], c.word4) << c.ptype;
    EXPECT_EQ(e.words[0] | e.words[1] | e.words[2] | e.words[3], 0u);
  }
  // WHITE's types, promoted types and the empty and edge kinds leave the hand word alone.
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    const PtypeO ptypeO = static_cast<PtypeO>(v);
    if (getOwner(ptypeO) == BLACK && isBasic(getPtype(ptypeO))) continue;
    const HashRandomEntry& e = HashRandomTable::entry(Position::STAND(), ptypeO);
    EXPECT_EQ(e.words[0] | e.words[1] | e.words[2] | e.words[3] | e.words[4], 0u) << v;
  }
}

// The first four words must differ for every pairing of the 81 squares with each PtypeO value.
TEST(HashRandomTableTest, BoardCodesOfAllPiecesOnAllSquaresAreDistinct) {
  std::set<std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t>> seen;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
        const HashRandomEntry& e = HashRandomTable::entry(Position(x, y), static_cast<PtypeO>(v));
        EXPECT_TRUE(seen.emplace(e.words[0], e.words[1], e.words[2], e.words[3]).second);
      }
}

}  // namespace
}  // namespace zuk

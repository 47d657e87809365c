/*
 * Checks the packed 64-bit EffectSet word that records who attacks a cell: bits 0 to 39 name the
 * attacking pieces, bits 40 to 47 flag pieces 32 to 39 reaching along a line, and six-bit counts
 * at bits 48 and 54 hold BLACK's and WHITE's attacker totals. Contributions come from
 * shortContribution or longContribution and are summed with add and subtract, so the cases check
 * the layout, the readers, carry-free arithmetic and printing.
 */
#include "state/effect_set.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <sstream>
#include <vector>

namespace zuk::state {
namespace {

// A long contribution sets the piece bit, the flag at bit number plus 8 and the owner's count: for
// piece 32 that is bits 32, 40 and 48.
TEST(EffectSet, ContributionWordsHaveTheFixedLayout) {
  const struct {
    Player owner;
    int number;
    bool alongLine;
    std::uint64_t expected;
  } cases[] = {
      {BLACK, 3, false, (1ull << 3) | (1ull << 48)},
      {WHITE, 3, false, (1ull << 3) | (1ull << 54)},
      {BLACK, 32, true, (1ull << 32) | (1ull << 40) | (1ull << 48)},
      {WHITE, 39, true, (1ull << 39) | (1ull << 47) | (1ull << 54)},
      {BLACK, 37, false, (1ull << 37) | (1ull << 48)},  // a promoted bishop's step
  };
  for (const auto& c : cases) {
    const std::uint64_t word =
        c.alongLine ? EffectSet::longContribution(c.owner, c.number) : EffectSet::shortContribution(c.owner, c.number);
    EXPECT_EQ(word, c.expected) << c.number;
  }
}

TEST(EffectSet, ReadsCountsFlagsAndAttackers) {
  EffectSet set;
  set.add(EffectSet::shortContribution(BLACK, 0));
  set.add(EffectSet::shortContribution(BLACK, 26));
  set.add(EffectSet::longContribution(WHITE, 38));
  EXPECT_EQ(set.countEffect(BLACK), 2);
  EXPECT_EQ(set.countEffect(WHITE), 1);
  EXPECT_TRUE(set.hasEffect(WHITE));
  EXPECT_TRUE(set.hasLongEffect(38));
  EXPECT_FALSE(set.hasLongEffect(39));
  // Only 38 is flagged, so the flag byte reads bit 38 minus 32, which is 6.
  EXPECT_EQ(set.longEffectBits(), 1u << 6);
  EXPECT_EQ(set.attackers(), PieceMask((1ull << 0) | (1ull << 26) | (1ull << 38)));
  // Masking with an on-board mask keeps only piece bits.
  EXPECT_EQ(set & PieceMask(1ull << 38), PieceMask(1ull << 38));
}

// Every piece of both players attacking one cell, added and taken out in different orders:
// the counts never spill into each other or into the flags.
TEST(EffectSet, ContributionsAddAndSubtractWithoutCarry) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<int> numbers(40);
    std::iota(numbers.begin(), numbers.end(), 0);
    std::vector<Player> owners(40);
    for (Player& p : owners) p = rng() % 2 ? BLACK : WHITE;
    auto word = [&](int n) {
      // Only numbers 32 to 39 may carry a line flag, and each of them gets one at random.
      return n >= 32 && rng() % 2 ? EffectSet::longContribution(owners[n], n)
                                  : EffectSet::shortContribution(owners[n], n);
    };
    std::vector<std::uint64_t> words(40);
    for (int n : numbers) words[n] = word(n);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    EffectSet set;
    for (int n : numbers) set.add(words[n]);
    // Each count field is six bits wide, so even all 40 pieces with one owner (count 40, at most
    // 63) stay inside it.
    const int blacks = static_cast<int>(std::count(owners.begin(), owners.end(), BLACK));
    EXPECT_EQ(set.countEffect(BLACK), blacks);
    EXPECT_EQ(set.countEffect(WHITE), 40 - blacks);
    EXPECT_EQ(set.attackers(), PieceMask((1ull << 40) - 1));
    // BLACK's count ends at bit 53 and WHITE's at bit 59, so bits 60 to 63 must stay clear.
    EXPECT_EQ(set.toU64() >> 60, 0u);
    std::shuffle(numbers.begin(), numbers.end(), rng);
    for (int n : numbers) set.subtract(words[n]);
    EXPECT_EQ(set.toU64(), 0u);
  }
}

TEST(EffectSet, PrintsAsAPieceMask) {
  std::ostringstream a, b;
  const EffectSet set(EffectSet::longContribution(BLACK, 32));
  a << set;
  printPieceMask(b, PieceMask(set.toU64()));
  EXPECT_EQ(a.str(), b.str());
}

}  // namespace
}  // namespace zuk::state

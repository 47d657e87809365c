/*
 * Checks PieceStand, a hand of captured pieces packed into one 32-bit word with a field per kind
 * and a guard bit just above each field, against plain per-kind counts. pack and unpack convert
 * between the two through add and get. randomHand draws hands within the game's totals, so packed
 * arithmetic, dominance and max can be compared with the same operations done count by count.
 * Fixed cases then pin the layout, the stderr reports of broken sums, printing, the hand after a
 * move and building from a state.
 */
#include "core/basic_type.h"

#include "support/stderr_capture.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

namespace zuk {
namespace {

// Kinds in field order from the bottom bit up, with the number of pieces the game has of each.
constexpr std::array<Ptype, 8> KINDS = {ROOK, BISHOP, SILVER, KNIGHT, LANCE, PAWN, GOLD, KING};
// These are game totals, not field capacity: the pawn field holds up to 31, but canAdd and
// addIfPossible stop at 18.
constexpr std::array<unsigned, 8> TOTALS = {2, 2, 4, 4, 4, 18, 4, 2};

// A hand as plain counts, the reference the packed word is checked against.
using Counts = std::array<unsigned, 8>;

PieceStand pack(const Counts& counts) {
  PieceStand stand;
  for (size_t i = 0; i < KINDS.size(); ++i) stand.add(KINDS[i], counts[i]);
  return stand;
}

Counts unpack(PieceStand stand) {
  Counts counts{};
  for (size_t i = 0; i < KINDS.size(); ++i) counts[i] = stand.get(KINDS[i]);
  return counts;
}

// With a pawn total of 18, two drawn hands can hold 36 pawns between them, past the 31 the field
// holds, so both sums that fit and sums that overflow occur.
Counts randomHand(std::mt19937& rng) {
  Counts counts{};
  for (size_t i = 0; i < KINDS.size(); ++i) {
    // Empty and full fields are the interesting ends, so they come up often.
    switch (rng() % 4) {
      case 0: counts[i] = 0; break;
      case 1: counts[i] = TOTALS[i]; break;
      default: counts[i] = rng() % (TOTALS[i] + 1); break;
    }
  }
  return counts;
}

using test::textOf;

// Each field is its mask at its shift, and its guard is the bit just above. No two kinds overlap,
// every guard lies in guardMask, and together they cover bits 0 to 30.
TEST(PieceStandTest, LayoutTablesDescribeDisjointFieldsBelowTheirGuards) {
  uint32_t used = 0;
  for (Ptype t : KINDS) {
    const uint32_t field = PieceStand::mask[t] << PieceStand::shift[t];
    const uint32_t guard = (PieceStand::mask[t] + 1) << PieceStand::shift[t];
    EXPECT_EQ(used & (field | guard), 0u) << t;
    EXPECT_NE(guard & PieceStand::guardMask, 0u) << t;
    used |= field | guard;
  }
  EXPECT_EQ(used, 0x7fffffffu);
  EXPECT_EQ(PieceStand::countMask, 0xB77DDDDBu);
  EXPECT_EQ(PieceStand::order, (std::array<Ptype, 7>{ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN}));
}

TEST(PieceStandTest, FullHandKeepsGuardsClearAndCannotGrow) {
  PieceStand full;
  for (Ptype t : PieceStand::order) {
    const unsigned total = TOTALS[std::find(KINDS.begin(), KINDS.end(), t) - KINDS.begin()];
    full.add(t, total);
  }
  // Each count sits at its kind's shift; the pawn part alone is 18 << 18 = 0x480000, the word the
  // pawns-only stand below is built from.
  EXPECT_EQ(full.getFlags(), 0x4491112u);
  EXPECT_EQ(full.getFlags() & PieceStand::guardMask, 0u);
  for (Ptype t : PieceStand::order) {
    EXPECT_FALSE(full.canAdd(t)) << t;
    PieceStand copy = full;
    copy.addIfPossible(t);
    EXPECT_EQ(copy, full) << t;
  }
  PieceStand pawns(0x480000u);
  EXPECT_EQ(pawns.get(PAWN), 18u);
  EXPECT_FALSE(pawns.canAdd(PAWN));
  pawns.addIfPossible(PAWN);
  EXPECT_EQ(pawns.getFlags(), 0x480000u);
  PieceStand one;
  one.addIfPossible(GOLD);
  EXPECT_EQ(one.get(GOLD), 1u);
}

TEST(PieceStandTest, ArithmeticAndComparisonsMatchCountsOverRandomHands) {
  std::mt19937 rng(4242);
  for (int round = 0; round < 30000; ++round) {
    const Counts a = randomHand(rng), b = randomHand(rng);
    const PieceStand sa = pack(a), sb = pack(b);
    ASSERT_EQ(unpack(sa), a);
    ASSERT_EQ(sa.getFlags() & PieceStand::guardMask, 0u);

    bool dominates = true;
    Counts maxCounts{}, sum{}, difference{};
    bool sumFits = true, differenceFits = true;
    for (size_t i = 0; i < KINDS.size(); ++i) {
      dominates = dominates && a[i] >= b[i];
      maxCounts[i] = std::max(a[i], b[i]);
      sum[i] = a[i] + b[i];
      // For example, 18 + 18 pawns give 36, which is past the mask 31 and carries into the guard.
      sumFits = sumFits && sum[i] <= PieceStand::mask[KINDS[i]];
      differenceFits = differenceFits && a[i] >= b[i];
      difference[i] = a[i] - b[i];
    }
    ASSERT_EQ(sa.dominates(sb), dominates) << sa << " " << sb;
    const PieceStand m = PieceStand::max(sa, sb);
    ASSERT_EQ(unpack(m), maxCounts) << sa << " " << sb;
    ASSERT_EQ(m.getFlags() & PieceStand::guardMask, 0u);
    ASSERT_TRUE(m.dominates(sa) && m.dominates(sb));

    {
      // The check functions print the three hands on a broken result, so stderr stays empty
      // exactly when both results fit.
      test::StderrCapture err;
      ASSERT_EQ(PieceStand::checkAddition(sa + sb, sa, sb), sumFits);
      if (sumFits) {
        ASSERT_EQ(unpack(sa + sb), sum);
      }
      ASSERT_EQ(PieceStand::checkSubtraction(sa - sb, sa, sb), differenceFits);
      if (differenceFits) {
        ASSERT_EQ(unpack(sa - sb), difference);
      }
      ASSERT_EQ(err.text().empty(), sumFits && differenceFits);
    }

    const size_t k = rng() % KINDS.size();
    const Ptype t = KINDS[k];
    PieceStand grown = sa;
    grown.addIfPossible(t);
    Counts expected = a;
    // Growth stops at the game total, so a kind already at TOTALS[k] is left unchanged.
    if (a[k] < TOTALS[k]) ++expected[k];
    ASSERT_EQ(unpack(grown), expected);
    ASSERT_EQ(sa.canAdd(t), a[k] < TOTALS[k]);
    if (a[k] > 0) {
      PieceStand shrunk = sa;
      shrunk.sub(t);
      Counts less = a;
      --less[k];
      ASSERT_EQ(unpack(shrunk), less);
    }
  }
}

TEST(PieceStandTest, DominatesAndMaxExamples) {
  PieceStand pawn, twoRooks, rookAndBishop, twoRooksOnePawn, rookThreePawns;
  pawn.add(PAWN);
  twoRooks.add(ROOK, 2);
  rookAndBishop.add(ROOK);
  rookAndBishop.add(BISHOP);
  twoRooksOnePawn.add(ROOK, 2);
  twoRooksOnePawn.add(PAWN);
  rookThreePawns.add(ROOK);
  rookThreePawns.add(PAWN, 3);
  EXPECT_TRUE(pawn.dominates(PieceStand()));
  EXPECT_FALSE(PieceStand().dominates(pawn));
  EXPECT_FALSE(twoRooks.dominates(rookAndBishop));
  EXPECT_TRUE(rookAndBishop.dominates(rookAndBishop));
  // The max takes 2 rooks from one hand and 3 pawns from the other: 2 + (3 << 18) = 0xC0002.
  EXPECT_EQ(PieceStand::max(twoRooksOnePawn, rookThreePawns).getFlags(), 0xC0002u);
}

TEST(PieceStandTest, BrokenSumsAreReportedWithTheThreeHands) {
  PieceStand manyPawns, onePawn;
  manyPawns.add(PAWN, 31);
  onePawn.add(PAWN);
  {
    test::StderrCapture err;
    EXPECT_FALSE(PieceStand::checkAddition(manyPawns + onePawn, manyPawns, onePawn));
    // 31 + 1 pawns make 32, which sets the pawn guard and leaves the field at 0, so the sum prints
    // as an empty hand.
    EXPECT_EQ(err.text(), "(stand 0 0 0 0 0 0 31) + (stand 0 0 0 0 0 0 1) = (stand 0 0 0 0 0 0 0)\n");
  }
  {
    test::StderrCapture err;
    EXPECT_FALSE(PieceStand::checkSubtraction(PieceStand() - onePawn, PieceStand(), onePawn));
    // The borrow runs through the pawn guard into the gold field.
    EXPECT_EQ(err.text(), "(stand 0 0 0 0 0 0 0) - (stand 0 0 0 0 0 0 1) = (stand 0 0 7 0 0 0 31)\n");
  }
}

TEST(PieceStandTest, PrintListsRookFirstAndPawnLast) {
  PieceStand s;
  EXPECT_EQ(textOf(s), "(stand 0 0 0 0 0 0 0)");
  s.add(ROOK);
  s.add(PAWN, 3);
  EXPECT_EQ(textOf(s), "(stand 1 0 0 0 0 0 3)");
  s.add(GOLD, 4);
  s.add(BISHOP, 2);
  s.add(SILVER);
  s.add(KNIGHT, 2);
  s.add(LANCE, 3);
  // The seven counts follow PieceStand::order, so this reads 1 rook, 2 bishops, 4 golds, 1 silver,
  // 2 knights, 3 lances and 3 pawns.
  EXPECT_EQ(textOf(s), "(stand 1 2 4 1 2 3 3)");
}

TEST(PieceStandTest, HasAtMostOneBit) {
  PieceStand oneRook, twoRooks, rookAndPawn;
  oneRook.add(ROOK);
  twoRooks.add(ROOK, 2);
  rookAndPawn.add(ROOK);
  rookAndPawn.add(PAWN);
  // Bits of the whole word are counted: two rooks are bit 1 alone, a rook and a pawn are bits 0
  // and 18, and the raw word 3 is bits 0 and 1.
  EXPECT_TRUE(PieceStand().hasAtMostOneBit());
  EXPECT_TRUE(oneRook.hasAtMostOneBit());
  EXPECT_TRUE(twoRooks.hasAtMostOneBit());
  EXPECT_FALSE(rookAndPawn.hasAtMostOneBit());
  EXPECT_FALSE(PieceStand(3).hasAtMostOneBit());
}

TEST(PieceStandTest, HandAfterAndBeforeAMove) {
  PieceStand hand;
  hand.add(PAWN, 2);
  const Move drop(Position(5, 5), PAWN, WHITE);
  const Move capture(Position(2, 4), Position(2, 3), PPAWN, PROOK, true, WHITE);
  const Move quiet(Position(2, 4), Position(2, 5), PAWN, PTYPE_EMPTY, false, WHITE);
  struct Case {
    Move move;
    Player player;
    unsigned pawns, rooks;
  };
  // A pawn drop takes a pawn from the dropping player's hand only. The capture adds a rook only to
  // the captor's hand, and a quiet move or a pass changes nothing. In each case previousStand
  // restores the hand.
  const std::vector<Case> cases = {
      {drop, WHITE, 1, 0},    {drop, BLACK, 2, 0},  {capture, WHITE, 2, 1},
      {capture, BLACK, 2, 0}, {quiet, WHITE, 2, 0}, {Move::makePass(WHITE), WHITE, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.move.intValue());
    const PieceStand next = hand.nextStand(c.player, c.move);
    EXPECT_EQ(next.get(PAWN), c.pawns);
    EXPECT_EQ(next.get(ROOK), c.rooks);
    EXPECT_EQ(next.previousStand(c.player, c.move), hand);
  }
}

struct FakeState {
  unsigned handCount(Player p, Ptype t) const {
    return p == WHITE && t == ROOK ? 1 : (p == WHITE && t == PAWN ? 2 : 0);
  }
};

TEST(PieceStandTest, FromStateSumsTheCountsOfOnePlayer) {
  // White's one rook at shift 0 plus two pawns at shift 18 give 1 + (2 << 18); black holds
  // nothing.
  EXPECT_EQ(PieceStand::fromState(WHITE, FakeState()).getFlags(), 1u + (2u << 18));
  EXPECT_EQ(PieceStand::fromState(BLACK, FakeState()), PieceStand());
}

}  // namespace
}  // namespace zuk

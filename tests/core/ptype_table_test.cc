/*
 * Checks PtypeTable's per-type lookups: names, the piece numbers each type may take and their bit
 * masks, promotion and stand data, and the effect table giving whether and how a piece of a given
 * owner reaches an offset. Each type's row is pinned first. Properties are then checked across all
 * types: number ranges agree with mask bits, every effect entry is 0, 1 or a coded line step,
 * white entries mirror black ones, and only knights jump.
 */
#include "core/ptype_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace zuk {
namespace {

struct RowCase {
  Ptype ptype;
  const char* name;
  const char* csaName;
  int maskIndex;
  std::uint32_t maskBits;
  bool betterToPromote;
  int moveMask;
  int indexMin;
  int indexLimit;
  int blackStandLimit;
  int whiteStandLimit;
};

TEST(PtypeTableTest, RowsOfEveryType) {
  // Piece numbers run over [indexMin, indexLimit), split across two 32-bit words by maskIndex.
  // Lances take 32..35, which is maskBits 0xf in word 1, and kings take 30..31, which is
  // 0xc0000000 in word 0. Promoted rows have no range but carry their basic type's mask. In every
  // row with a range, the black and white stand limits add up to 10.
  const RowCase rows[] = {
      {PTYPE_EMPTY, "PTYPE_EMPTY", "..", 0, 0, false, 0, 0, 0, 0, 0},
      {PTYPE_EDGE, "PTYPE_EDGE", "XX", 0, 0, false, 0, 0, 0, 0, 0},
      {PPAWN, "PPAWN", "TO", 0, 0x3ffff, true, 95, 0, 0, 0, 0},
      {PLANCE, "PLANCE", "NY", 1, 0xf, false, 95, 0, 0, 0, 0},
      {PKNIGHT, "PKNIGHT", "NK", 0, 0x3c0000, false, 95, 0, 0, 0, 0},
      {PSILVER, "PSILVER", "NG", 0, 0x3c00000, false, 95, 0, 0, 0, 0},
      {PBISHOP, "PBISHOP", "UM", 1, 0x30, true, 169050, 0, 0, 0, 0},
      {PROOK, "PROOK", "RY", 1, 0xc0, true, 92325, 0, 0, 0, 0},
      {KING, "KING", "OU", 0, 0xc0000000, false, 255, 30, 32, 1, 9},
      {GOLD, "GOLD", "KI", 0, 0x3c000000, false, 95, 26, 30, 1, 9},
      {PAWN, "PAWN", "FU", 0, 0x3ffff, true, 2, 0, 18, 2, 8},
      {LANCE, "LANCE", "KY", 1, 0xf, false, 2048, 32, 36, 2, 8},
      {KNIGHT, "KNIGHT", "KE", 0, 0x3c0000, false, 768, 18, 22, 3, 7},
      {SILVER, "SILVER", "GI", 0, 0x3c00000, false, 167, 22, 26, 1, 9},
      {BISHOP, "BISHOP", "KA", 1, 0x30, true, 168960, 36, 38, 1, 9},
      {ROOK, "ROOK", "HI", 1, 0xc0, true, 92160, 38, 40, 1, 9},
  };
  for (const RowCase& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(std::string(PtypeTable::name(r.ptype)), r.name);
    EXPECT_EQ(std::string(PtypeTable::name(r.ptype)), ptypeName(r.ptype));
    EXPECT_EQ(std::string(PtypeTable::csaName(r.ptype)), r.csaName);
    EXPECT_EQ(PtypeTable::maskIndex(r.ptype), r.maskIndex);
    EXPECT_EQ(PtypeTable::maskBits(r.ptype), r.maskBits);
    EXPECT_EQ(PtypeTable::isBetterToPromote(r.ptype), r.betterToPromote);
    EXPECT_EQ(PtypeTable::moveMask(r.ptype), r.moveMask);
    EXPECT_EQ(PtypeTable::indexMin(r.ptype), r.indexMin);
    EXPECT_EQ(PtypeTable::indexLimit(r.ptype), r.indexLimit);
    EXPECT_EQ(PtypeTable::standLimit(BLACK, r.ptype), r.blackStandLimit);
    EXPECT_EQ(PtypeTable::standLimit(WHITE, r.ptype), r.whiteStandLimit);
  }
}

TEST(PtypeTableTest, NumberRangesAndMaskBitsDescribeTheSamePieces) {
  for (int t = KING; t <= ROOK; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    std::uint64_t bits = 0;
    // Setting bit n for each number in the range must give maskBits, moved up 32 bits when
    // maskIndex is 1. For example, bishops 36..37 give 0x30 in word 1.
    for (int n = PtypeTable::indexMin(ptype); n < PtypeTable::indexLimit(ptype); ++n) bits |= std::uint64_t{1} << n;
    EXPECT_EQ(bits, std::uint64_t{PtypeTable::maskBits(ptype)} << (32 * PtypeTable::maskIndex(ptype))) << ptype;
    // King and gold do not promote, so only the other basic types are compared with their promoted
    // forms.
    if (t != KING && t != GOLD) {
      EXPECT_EQ(PtypeTable::maskBits(promote(ptype)), PtypeTable::maskBits(ptype));
      EXPECT_EQ(PtypeTable::maskIndex(promote(ptype)), PtypeTable::maskIndex(ptype));
    }
  }
}

struct EffectCase {
  Player owner;
  Ptype ptype;
  int dx;
  int dy;
  int content;
};

TEST(PtypeTableTest, EffectEntriesOfWorkedExamples) {
  // Black moves toward negative dy, so a black pawn reaches (0, -1) only. A ranged entry codes a
  // unit step as 16 times its dx plus its dy. The black rook's (1, 0) is 2 × 16 + 1 = 33, and its
  // (-1, 0) is -32 + 1 = -31.
  const EffectCase cases[] = {
      {BLACK, PAWN, 0, -1, 1},       {BLACK, PAWN, 0, -2, 0},       {BLACK, PAWN, 0, 1, 0},
      {BLACK, LANCE, 0, -1, -1},     {BLACK, LANCE, 0, -2, -2},     {BLACK, LANCE, 0, -8, -2},
      {BLACK, LANCE, 0, 1, 0},       {WHITE, LANCE, 0, 1, 3},       {WHITE, LANCE, 0, 8, 2},
      {WHITE, LANCE, 0, -1, 0},      {BLACK, ROOK, 1, 0, 33},       {BLACK, ROOK, 2, 0, 32},
      {BLACK, ROOK, 8, 0, 32},       {BLACK, ROOK, -1, 0, -31},     {BLACK, ROOK, 0, 1, 3},
      {BLACK, ROOK, 0, 5, 2},        {BLACK, ROOK, 1, 1, 0},        {BLACK, PBISHOP, 1, 0, 1},
      {BLACK, PBISHOP, 0, 1, 1},     {BLACK, PBISHOP, 1, -1, 31},   {BLACK, PBISHOP, 2, -2, 30},
      {BLACK, PBISHOP, -1, -1, -33}, {BLACK, PBISHOP, -3, -3, -34}, {BLACK, PBISHOP, 1, 1, 35},
      {BLACK, PBISHOP, 4, 4, 34},    {BLACK, PBISHOP, -1, 1, -29},  {BLACK, PBISHOP, -8, 8, -30},
      {BLACK, PBISHOP, 2, 0, 0},     {BLACK, KNIGHT, 1, -2, 1},     {BLACK, KNIGHT, -1, -2, 1},
      {BLACK, KNIGHT, 1, 2, 0},      {WHITE, KNIGHT, 1, 2, 1},      {WHITE, KNIGHT, -1, -2, 0},
      {BLACK, SILVER, 1, 1, 1},      {BLACK, SILVER, 0, 1, 0},      {BLACK, GOLD, 1, 1, 0},
      {BLACK, GOLD, 0, 1, 1},        {WHITE, GOLD, 1, 1, 1},        {WHITE, GOLD, 1, -1, 0},
      {BLACK, PROOK, 1, 1, 1},       {BLACK, PROOK, 0, -3, -2},     {BLACK, KING, -1, 1, 1},
  };
  for (const EffectCase& c : cases) {
    const PtypeO v = newPtypeO(c.owner, c.ptype);
    EXPECT_EQ(PtypeTable::effect(v, Offset32(c.dx, c.dy)).intValue(), c.content)
        << v << " at (" << c.dx << ", " << c.dy << ")";
  }
}

TEST(PtypeTableTest, EffectOutsideTheTableIsZeroWithoutLookUp) {
  // Offsets past 8 squares fall outside the table and report no effect; at 8 squares the rook's
  // far entry 2 × 16 = 32 is still found.
  EXPECT_FALSE(PtypeTable::effect(newPtypeO(BLACK, ROOK), 9, 0).hasEffect());
  EXPECT_FALSE(PtypeTable::effect(newPtypeO(BLACK, LANCE), 0, -9).hasEffect());
  EXPECT_EQ(PtypeTable::effect(newPtypeO(BLACK, ROOK), 8, 0).intValue(), 32);
}

TEST(PtypeTableTest, EffectFromTwoSquaresIsTargetMinusPiece) {
  const PtypeO lance = newPtypeO(BLACK, LANCE);
  // The black lance at (5, 9) reaches (5, 1) at offset (0, -8), giving 2 × -1 = -2. The reverse
  // offset (0, 8) lies behind it and gives 0. lineStep yields the unit step -1 itself.
  EXPECT_EQ(PtypeTable::effect(lance, Position(5, 9), Position(5, 1)).intValue(), -2);
  EXPECT_EQ(PtypeTable::effect(lance, Position(5, 1), Position(5, 9)).intValue(), 0);
  EXPECT_EQ(PtypeTable::lineStep(lance, Offset32(Position(5, 1), Position(5, 9))).intValue(), -1);
}

// Each entry is 0, 1, or a unit step s on a line through the piece: 2s + 1 next to the piece,
// 2s from two to eight squares out.
TEST(PtypeTableTest, EveryEntryIsNothingAStepOrAUnitStepOnItsLine) {
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    for (int dx = -8; dx <= 8; ++dx) {
      for (int dy = -8; dy <= 8; ++dy) {
        const int content = PtypeTable::effect(static_cast<PtypeO>(v), Offset32(dx, dy)).intValue();
        if (content == 0) continue;
        const bool adjacent = std::abs(dx) <= 1 && std::abs(dy) <= 1;
        const bool knight = std::abs(dx) == 1 && std::abs(dy) == 2;
        SCOPED_TRACE(::testing::Message() << "PtypeO " << v << " at (" << dx << ", " << dy << ") = " << content);
        if (content == 1) {
          ASSERT_TRUE(adjacent || knight);
          continue;
        }
        // Halving with the floor recovers the step: content 31 from PBISHOP at (1, -1) gives 15,
        // then (15 + 1 + 128) / 16 - 8 = 1 for sx and 15 - 16 = -1 for sy. The +1 keeps sy = -1 in
        // the right file, and + 16 × 8 keeps the dividend positive so the division floors.
        const int step = content >> 1;
        const int sx = (step + 1 + 16 * 8) / 16 - 8;  // file part of a unit step (-1..1)
        const int sy = step - 16 * sx;
        ASSERT_TRUE(std::abs(sx) <= 1 && std::abs(sy) <= 1 && (sx != 0 || sy != 0));
        const int distance = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(dx, sx * distance);
        ASSERT_EQ(dy, sy * distance);
        ASSERT_EQ((content & 1) != 0, distance == 1);
      }
    }
  }
}

TEST(PtypeTableTest, WhiteRowsAreBlackRowsTurnedRound) {
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    for (int dx = -8; dx <= 8; ++dx) {
      for (int dy = -8; dy <= 8; ++dy) {
        const int black = PtypeTable::effect(newPtypeO(BLACK, ptype), Offset32(dx, dy)).intValue();
        const int white = PtypeTable::effect(newPtypeO(WHITE, ptype), Offset32(-dx, -dy)).intValue();
        // Same reach, negated unit step: 2s + 1 becomes -2s + 1, 2s becomes -2s; 0 and 1 stay.
        const int expected = (black & 1) ? 2 - black : -black;
        ASSERT_EQ(white, expected) << ptype << " (" << dx << ", " << dy << ")";
      }
    }
  }
}

TEST(PtypeTableTest, EmptyAndEdgeReachNothingAndKnightJumpsBelongToKnightsOnly) {
  for (int dx = -8; dx <= 8; ++dx)
    for (int dy = -8; dy <= 8; ++dy)
      for (PtypeO v : {newPtypeO(BLACK, PTYPE_EMPTY), newPtypeO(BLACK, PTYPE_EDGE), newPtypeO(WHITE, PTYPE_EMPTY),
                       newPtypeO(WHITE, PTYPE_EDGE)})
        EXPECT_FALSE(PtypeTable::hasEffect(v, Offset32(dx, dy)));
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    const PtypeO ptypeO = static_cast<PtypeO>(v);
    for (int dx : {-1, 1})
      for (int dy : {-2, 2}) {
        // A knight jump is reached only by knights and only forward: dy -2 for black and 2 for
        // white.
        const bool expected = getPtype(ptypeO) == KNIGHT && dy == (getOwner(ptypeO) == BLACK ? -2 : 2);
        EXPECT_EQ(PtypeTable::hasEffect(ptypeO, Offset32(dx, dy)), expected) << ptypeO << " " << dx << " " << dy;
      }
  }
}

}  // namespace
}  // namespace zuk

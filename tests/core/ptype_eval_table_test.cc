/*
 * Pins PtypeEvalTable's piece values, which are black's view and are negated for white. It also
 * checks that each capture value is built from the plain values.
 */
#include "core/ptype_eval_table.h"

#include <gtest/gtest.h>

namespace zuk {
namespace {

struct ValueCase {
  Ptype ptype;
  int value;
  int promoteValue;
  int captureValue;
};

TEST(PtypeEvalTableTest, BlackRowsAndTheirWhiteNegations) {
  // For a promoted type, promoteValue is its value minus that of its unpromoted type, e.g. PPAWN
  // 768 - 128 = 640; for the other types it is 0. Black's captureValue is minus the piece's value
  // and minus its basic type's value, e.g. PPAWN -(768 + 128) = -896.
  const ValueCase cases[] = {
      {PTYPE_EMPTY, 0, -12800, 0}, {PTYPE_EDGE, 0, -768, 0},  {PPAWN, 768, 640, -896},     {PLANCE, 768, 256, -1280},
      {PKNIGHT, 768, 256, -1280},  {PSILVER, 768, 64, -1472}, {PBISHOP, 1472, 448, -2496}, {PROOK, 1664, 448, -2880},
      {KING, 12800, 0, -25600},    {GOLD, 768, 0, -1536},     {PAWN, 128, 0, -256},        {LANCE, 512, 0, -1024},
      {KNIGHT, 512, 0, -1024},     {SILVER, 704, 0, -1408},   {BISHOP, 1024, 0, -2048},    {ROOK, 1216, 0, -2432},
  };
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(c.ptype);
    const PtypeO black = newPtypeO(BLACK, c.ptype);
    const PtypeO white = newPtypeO(WHITE, c.ptype);
    EXPECT_EQ(PtypeEvalTable::value(black), c.value);
    EXPECT_EQ(PtypeEvalTable::value(c.ptype), c.value);
    EXPECT_EQ(PtypeEvalTable::promoteValue(black), c.promoteValue);
    EXPECT_EQ(PtypeEvalTable::captureValue(black), c.captureValue);
    EXPECT_EQ(PtypeEvalTable::value(white), -c.value);
    EXPECT_EQ(PtypeEvalTable::promoteValue(white), -c.promoteValue);
    EXPECT_EQ(PtypeEvalTable::captureValue(white), -c.captureValue);
    EXPECT_EQ(c.value % 64, 0);
  }
}

// A capture's balance change is the captured piece leaving the board plus its basic type
// entering the captor's hand, for every piece of either owner.
TEST(PtypeEvalTableTest, CaptureValueIsLossOnBoardPlusGainInHand) {
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    const PtypeO ptypeO = static_cast<PtypeO>(v);
    if (!isPiece(ptypeO)) continue;
    const Player captor = alt(getOwner(ptypeO));
    // Take a black PPAWN: the white captor gains value(white PAWN) = -128 and the board loses 768,
    // which gives -896.
    const int handGain = PtypeEvalTable::value(newPtypeO(captor, unpromote(getPtype(ptypeO))));
    EXPECT_EQ(PtypeEvalTable::captureValue(ptypeO), handGain - PtypeEvalTable::value(ptypeO)) << ptypeO;
  }
}

}  // namespace
}  // namespace zuk

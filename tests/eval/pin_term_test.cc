#include "eval/pin_term.h"

#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

namespace zuk::eval {
namespace {

// A BLACK gold pinned to its king by WHITE's rook on file 5. Far from the king nothing presses
// on the king's area (progress16 0); in front of the king, with pieces in WHITE's hand, the
// position is at progress16 8, and the gold's king-relative value there is 1116 (its defence
// value): (-(1116 / 4) x 8) / 16 = -139.
TEST(PinTermTest, QuarterOfThePinnedPieceValueScaledByProgress) {
  struct Case {
    const char* sfen;
    Position gold;
    int progress16;
    int penalty;
  };
  const Case cases[] = {
      {"4r3k/9/9/9/4G4/9/9/9/4K4 b - 1", Position(5, 5), 0, 0},
      {"4r3k/9/9/9/9/9/9/4G4/4K4 b b3gsn 1", Position(5, 8), 8, -139},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sfen);
    for (const bool flip : {false, true}) {
      const state::SimpleState plain = zuk::test::stateFromSfen(c.sfen);
      const state::NumEffectState s(flip ? zuk::test::flipped(plain) : plain);
      ProgressEval e;
      e.progressRecord = KingAreaProgressWithControl(s);
      ASSERT_EQ(e.progressRecord.progress16().value(), c.progress16);
      EXPECT_EQ(pinnedPiecePenalty(e, s), flip ? -c.penalty : c.penalty);
      const Position gold = flip ? zuk::test::flipped(c.gold) : c.gold;
      PieceMask expected;
      expected.set(s.boardWord(gold).number());
      EXPECT_EQ(e.pinnedPieces[flip ? 1 : 0], expected);
      EXPECT_TRUE(e.pinnedPieces[flip ? 0 : 1].none());
    }
  }
  ProgressEval initial;
  EXPECT_EQ(pinnedPiecePenalty(initial, state::NumEffectState()), 0);
  EXPECT_TRUE(initial.pinnedPieces[0].none());
  EXPECT_TRUE(initial.pinnedPieces[1].none());
}

}  // namespace
}  // namespace zuk::eval

// Checks of the test reference itself: its move lists are those of the brute-force enumerator,
// and its verdicts hold on positions worked out by hand.
#include "support/mate_reference.h"

#include "record/usi.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace zuk::test {
namespace {

std::vector<Move> sortedMateReference(std::vector<Move> moves) {
  std::sort(moves.begin(), moves.end());
  return moves;
}

TEST(MateReferenceTest, LegalMovesAreThoseOfTheBruteForceEnumerator) {
  std::mt19937 rng(7);
  for (int i = 0; i < 150; ++i) {
    const state::SimpleState s = i % 3 == 0 ? randomPosition(rng) : randomEndgame(rng);
    ASSERT_EQ(sortedMateReference(referenceLegalMoves(s)), sortedMateReference(bruteForceLegalMoves(s))) << s;
  }
}

struct VerdictCase {
  const char* sfen;
  int mateLength;  // 0: no mate within 5 plies
};

TEST(MateReferenceTest, MateLengthsOfHandWorkedPositions) {
  const VerdictCase cases[] = {
      {"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", 1},
      {"7lk/7p1/9/9/9/9/9/9/4K4 b R 1", 1},
      // A pawn drop would mate but may not.
      {"7lk/7p1/8K/9/9/9/9/9/9 b P 1", 0},
      {"4k4/9/9/9/9/9/9/9/4K4 b - 1", 0},
      // The gold on 6a takes a gold dropped on 5b; the king has no check to fear after it.
      {"3gk4/9/4P4/9/9/9/9/9/4K4 b G 1", 0},
      // A lone lance: L*5b, K moves beside it, no second check.
      {"4k4/9/9/9/9/9/9/9/4K4 b L 1", 0},
  };
  for (const VerdictCase& c : cases) {
    const state::SimpleState s = stateFromSfen(c.sfen);
    EXPECT_EQ(referenceMateLength(s, 5), c.mateLength) << c.sfen;
  }
}

TEST(MateReferenceTest, MatingLinesAreCheckedMoveByMove) {
  const state::SimpleState s = stateFromSfen("4k4/9/4P4/9/9/9/9/9/4K4 b GG 1");
  auto line = [&](std::initializer_list<const char*> texts) {
    std::vector<Move> moves;
    state::SimpleState current = s;
    for (const char* text : texts) {
      moves.push_back(record::usi::strToMove(text, current));
      current.makeMove(moves.back());
    }
    return moves;
  };
  std::string why;
  EXPECT_TRUE(isMatingLine(s, line({"G*5b"}), &why)) << why;
  EXPECT_FALSE(isMatingLine(s, line({"G*4b"}), &why));
  EXPECT_FALSE(isMatingLine(s, line({"G*5d"}), &why));
  EXPECT_EQ(why, "ply 0 Drop(+,GOLD,Position(54)) gives no check");
  EXPECT_FALSE(isMatingLine(s, {}, &why));
  // The king takes the second gold.
  EXPECT_FALSE(isMatingLine(s, line({"G*4b", "5a6a", "G*6b"}), &why));
  EXPECT_EQ(why, "the line ends without mate");
  EXPECT_FALSE(isMatingLine(s, line({"G*4b", "5a6a"}), &why));
  EXPECT_EQ(why, "the line ends without mate");
}

}  // namespace
}  // namespace zuk::test

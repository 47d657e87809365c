// A search value as a user reads it: hundredths of a pawn held within the int range, values past a
// king's capture and the search's mates as mates with their length when the line shows it, wins of
// the game's history as the most the evaluation reaches, and the length a line to mate has.
#include "search/shown_score.h"

#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zuk::search {
namespace {

constexpr int MOST = std::numeric_limits<int>::max();
constexpr int MATE = 249999998;           // the search's proven mate, BLACK's scale
constexpr int DECIDED = 250000000;        // a king taken, a perpetual check lost
constexpr int SHORT_OF_MATE = 249999997;  // the widest window's bound: no mate
constexpr int UNKNOWN = ShownScore::UNKNOWN_LENGTH;

// A pawn's capture worth 4096 and a king's 8192000 (2000 pawns), or a pawn's worth 4 with the
// king's far beyond any int in hundredths of a pawn; seen from BLACK (positive) or WHITE.
TEST(ShownScoreTest, ValuesAndMatesFromEitherSide) {
  constexpr int KING = 8192000;
  constexpr int KING_CP = 400000;  // 200 x KING / 4096: the most the evaluation reaches
  const struct {
    int value;
    int pawnCapture;  // negative: seen from WHITE
    int kingCapture;
    int matePlies;
    ShownScore expected;
  } cases[] = {
      {2048, 4096, KING, 0, {100, 0}},
      {2048, -4096, -KING, 0, {-100, 0}},
      {-35, 4096, KING, 0, {-1, 0}},  // truncated toward zero
      {KING, 4096, KING, 0, {KING_CP, 0}},
      // Past a king's capture: a mate on the evaluation's scale, of either side.
      {KING + 1, 4096, KING, 0, {400000, UNKNOWN}},
      {KING + 1, 4096, KING, 3, {400000, 3}},
      {-KING - 1, 4096, KING, 0, {-400000, -UNKNOWN}},
      {KING + 1, -4096, -KING, 0, {-400000, -UNKNOWN}},
      // A pawn's capture worth 4: beyond any int, held at the largest of its sign.
      {1 << 30, 4, 1 << 30, 0, {MOST, 0}},
      {-(1 << 30), -4, -(1 << 30), 0, {MOST, 0}},
      // The search's mates: the length when it agrees with the winner (odd for the viewer's mate).
      {MATE, 4096, KING, 1, {12207031, 1}},
      {MATE, 4096, KING, 0, {12207031, UNKNOWN}},
      {MATE, 4096, KING, 2, {12207031, UNKNOWN}},
      {-MATE, 4096, KING, 2, {-12207031, -2}},
      {-MATE, 4096, KING, 3, {-12207031, -UNKNOWN}},
      {MATE, -4096, -KING, 2, {-12207031, -2}},
      {-MATE, -4096, -KING, 5, {12207031, 5}},
      {SHORT_OF_MATE, 4, 1 << 30, 0, {MOST, 0}},
      // Learned data of zeros: only the search's values are mates.
      {2048, 4096, 0, 0, {100, 0}},
      {MATE, 4096, 0, 0, {12207031, UNKNOWN}},
      // Decided by the game's history: a mate only when its line ends in one, else the most the
      // evaluation reaches, with the winner's sign.
      {DECIDED, 4096, KING, 0, {KING_CP, 0}},
      {DECIDED, 4096, KING, 2, {KING_CP, 0}},
      {DECIDED, 4096, KING, 1, {12207031, 1}},
      {-DECIDED, 4096, KING, 0, {-KING_CP, 0}},
      {-DECIDED, -4096, -KING, 0, {KING_CP, 0}},
      {-DECIDED, -4, -(1 << 30), 0, {MOST, 0}},
      // ... on data that value the king at nothing (or below a hundredth of a pawn): the value's
      // own hundredths of a pawn, never 0, with the winner's sign.
      {DECIDED, 4096, 0, 0, {12207031, 0}},
      {-DECIDED, 4096, 0, 0, {-12207031, 0}},
      {-DECIDED, -4096, 0, 0, {12207031, 0}},
      {DECIDED, -4096, 0, 0, {-12207031, 0}},
      {DECIDED, 4096, 0, 1, {12207031, 1}},
      {DECIDED, 4096, 10, 0, {12207031, 0}},
  };
  for (const auto& c : cases) {
    const ShownScale scale{c.pawnCapture, c.kingCapture};
    EXPECT_EQ(shownScore(c.value, scale, c.matePlies), c.expected)
        << c.value << " " << c.pawnCapture << " " << c.kingCapture << " " << c.matePlies;
    EXPECT_EQ(shownScore(c.value, scale, c.matePlies).negated(),
              (ShownScore{-c.expected.centipawns, -c.expected.mate}));
  }
  EXPECT_EQ(heldCentipawns(1e300), MOST);
  EXPECT_EQ(heldCentipawns(-1e300), -MOST);
  EXPECT_EQ(heldCentipawns(std::nan("")), 0);
}

// BLACK mates with G*1b; after 1h1i instead of the drop, WHITE's king still has moves.
TEST(ShownScoreTest, PliesToAPositionWithoutALegalMove) {
  const state::NumEffectState root(test::stateFromSfen("8k/9/8P/9/9/9/9/9/K8 b G 1", WHITE));
  const Move drop = record::usi::strToMove("G*1b", root);
  const Move kingStep = record::usi::strToMove("9i9h", root);
  const Move wrongSide = Move(Position(5, 5), GOLD, WHITE);
  const struct {
    std::vector<Move> line;
    int plies;
  } cases[] = {
      {{drop}, 1},
      {{}, 0},                             // the root has moves
      {{kingStep}, 0},                     // the line stops short of a mate
      {{wrongSide}, 0},                    // not a move of the position
      {{Move::makePass(BLACK)}, 0},        // a pass is no move of a game
      {{drop, Move::makePass(WHITE)}, 0},  // no move after the mate
  };
  for (const auto& c : cases)
    EXPECT_EQ(pliesToNoLegalMove(root, c.line.data(), c.line.data() + c.line.size()), c.plies) << c.line.size();
}

}  // namespace
}  // namespace zuk::search

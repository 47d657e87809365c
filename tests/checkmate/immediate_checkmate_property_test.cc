#include "checkmate/immediate_checkmate.h"

#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>

namespace zuk::checkmate {
namespace {

// What the reference says about one answer of the test on position s (attacker to move, not
// in check): both forms agree, a reported move is legal, no pawn drop, and mates; the position
// turned round gets the same answer. Returns whether a mate was found.
bool checkOnePosition(const state::SimpleState& s, std::string& failure) {
  const state::NumEffectState state(s);
  const Player attacker = s.turn();
  Move best;
  const bool withMove = ImmediateCheckmate::hasCheckmateMoveWithBest(attacker, state, best);
  const bool yesNo = ImmediateCheckmate::hasCheckmateMove(attacker, state);
  std::ostringstream os;
  os << s;
  if (withMove != yesNo) {
    failure = "forms disagree\n" + os.str();
    return withMove;
  }
  const state::NumEffectState turned(test::flipped(s));
  Move turnedBest;
  const bool turnedAnswer = ImmediateCheckmate::hasCheckmateMoveWithBest(alt(attacker), turned, turnedBest);
  if (turnedAnswer != withMove) failure = "the turned-round position answers otherwise\n" + os.str();
  if (withMove && turnedBest != test::flipped(best))
    failure = "the turned-round position gives another move\n" + os.str();
  if (!withMove) return false;
  best.print(os);
  if (best.isDrop() && best.ptype() == PAWN) failure = "pawn drop reported\n" + os.str();
  std::string why;
  if (!test::isMatingLine(s, {best}, &why)) failure = "not a mate: " + why + "\n" + os.str();
  return true;
}

TEST(ImmediateCheckmatePropertyTest, SeededEndgamesAgreeWithTheReference) {
  std::mt19937 rng(2020);
  int mates = 0;
  int positions = 0;
  for (int i = 0; i < 20000; ++i) {
    const state::SimpleState s = test::randomEndgame(rng);
    if (test::isKingAttacked(s, s.turn())) continue;
    ++positions;
    std::string failure;
    if (checkOnePosition(s, failure)) ++mates;
    ASSERT_EQ(failure, "") << "endgame " << i;
  }
  // The corpus must exercise the mating side as well.
  EXPECT_GT(mates, positions / 50);
  RecordProperty("mates", mates);
}

TEST(ImmediateCheckmatePropertyTest, RandomPlayoutPositionsAgreeWithTheReference) {
  std::mt19937 rng(2021);
  for (int game = 0; game < 20; ++game) {
    state::NumEffectState state;
    for (int ply = 0; ply < 160; ++ply) {
      const state::SimpleState& s = state;
      if (!test::isKingAttacked(s, s.turn())) {
        std::string failure;
        checkOnePosition(s, failure);
        ASSERT_EQ(failure, "") << "game " << game << " ply " << ply;
      }
      const std::vector<Move> moves = test::referenceLegalMoves(s);
      if (moves.empty()) break;
      state.makeMove(moves[rng() % moves.size()]);
    }
  }
}

// Crowded random positions: many pieces around both kings, promoted pieces, full hands.
TEST(ImmediateCheckmatePropertyTest, CrowdedRandomPositionsAgreeWithTheReference) {
  std::mt19937 rng(2022);
  int mates = 0;
  for (int i = 0; i < 3000; ++i) {
    state::SimpleState s = test::randomPosition(rng);
    if (i % 2 == 1) s.setTurn(alt(s.turn()));
    if (test::isKingAttacked(s, BLACK) || test::isKingAttacked(s, WHITE)) continue;
    std::string failure;
    if (checkOnePosition(s, failure)) ++mates;
    ASSERT_EQ(failure, "") << "position " << i;
  }
  EXPECT_GT(mates, 10);
}

}  // namespace
}  // namespace zuk::checkmate

/*
 * Checks the penalty that checkPenalty gives a checking move, using a table of positions with
 * BLACK to move. Each case is also run on the board turned round, with the move flipped, through
 * both the template form and the runtime-player form. All three calls must give the same expected
 * number.
 */
#include "checkmate/check_penalty.h"

#include <gtest/gtest.h>

#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

TEST(CheckPenaltyTest, ChecksLandingWhereTheDefenderHoldsAsManyAttackersCostTheirPenalty) {
  struct Case {
    const char* name;
    const char* sfen;  // BLACK to move; also run turned round
    Move move;
    int penalty;
  };
  // Around 6b: the bishop (through 7c) and the gold on 6c against the king and the gold on 7a.
  constexpr const char* TWO_AGAINST_TWO = "2g1k4/9/3G5/1B7/9/9/9/9/4K4 b - 1";
  // The expected values: a capture costs 0, an unsupported gold next to the king costs 4, a
  // supported one costs 0, and the two-against-two cases are halved by integer division, so 3
  // gives 1 and 4 gives 2.
  const Case cases[] = {
      {"a capture costs nothing", "4k4/9/9/9/4p4/9/9/9/4R3K b - 1",
       Move(Position(5, 9), Position(5, 5), ROOK, PAWN, false, BLACK), 0},
      {"a gold dropped next to the king, one defender, no supporter", "4k4/9/9/9/9/9/9/9/4K4 b G 1",
       Move(Position(5, 2), GOLD, BLACK), 4},
      {"a supported gold drop costs nothing", "4k4/9/4P4/9/9/9/9/9/4K4 b G 1", Move(Position(5, 2), GOLD, BLACK), 0},
      {"a bishop, two against two: half of 3", TWO_AGAINST_TWO,
       Move(Position(8, 4), Position(6, 2), BISHOP, PTYPE_EMPTY, false, BLACK), 1},
      {"a promoting bishop, two against two: half of 4", TWO_AGAINST_TWO,
       Move(Position(8, 4), Position(6, 2), PBISHOP, PTYPE_EMPTY, true, BLACK), 2},
      {"a rook, one against one: no halving", "4k4/9/9/9/9/9/9/9/3R1K3 b - 1",
       Move(Position(6, 9), Position(6, 1), ROOK, PTYPE_EMPTY, false, BLACK), 3},
  };
  for (const Case& c : cases) {
    const state::SimpleState base = test::stateFromSfen(c.sfen);
    const state::NumEffectState black(base);
    // On the turned board WHITE has the move, so the mirrored check must cost exactly what BLACK's
    // did.
    const state::NumEffectState white(test::flipped(base));
    EXPECT_EQ(checkPenalty<BLACK>(black, c.move), c.penalty) << c.name;
    EXPECT_EQ(checkPenalty<WHITE>(white, test::flipped(c.move)), c.penalty) << c.name << " (WHITE)";
    EXPECT_EQ(checkPenalty(WHITE, white, test::flipped(c.move)), c.penalty) << c.name << " (WHITE)";
  }
}

}  // namespace
}  // namespace zuk::checkmate

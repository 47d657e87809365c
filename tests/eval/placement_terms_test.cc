/*
 * Table tests for the placement terms, each a function from a NumEffectState to a value that is
 * positive when it favours BLACK. Each row runs on its position and on the flipped position, with
 * the board turned round and the colours exchanged, where the value must be negated. A last test
 * requires every term to be zero in the initial position.
 */
#include "eval/placement_terms.h"

#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

namespace zuk::eval {
namespace {

using state::NumEffectState;
using state::SimpleState;

// Sums both colours' entering-king values so this term fits the same signature as the others; in
// the flipped run the WHITE king supplies the negated value.
int enteringKings(const NumEffectState& s) { return enteringKing<BLACK>(s) + enteringKing<WHITE>(s); }

// One row: a name for the trace, the position, the term under test and its expected value for
// BLACK.
struct PlacementCase {
  const char* name;
  const char* sfen;
  int (*term)(const NumEffectState&);
  int value;
};

// Each row for BLACK as written and, turned round with the colours exchanged, negated.
TEST(PlacementTermsTest, Cases) {
  const PlacementCase cases[] = {
      {"king on the far rank", "4K3k/9/9/9/9/9/9/9/9 b - 1", enteringKings, 8192},
      {"king on rank 5", "k8/9/9/9/4K4/9/9/9/9 b - 1", enteringKings, 0},
      {"king on (5,3) with a free rank ahead", "k8/9/4K4/9/9/9/9/9/9 b - 1", enteringKings, 8192},
      {"king on (5,3) with an opponent's piece ahead", "k8/3p5/4K4/9/9/9/9/9/9 b - 1", enteringKings, 0},
      {"gold above its own pawn", "k8/9/9/9/4G4/4P4/9/9/K8 b - 1", blockedGoldPenalty, -512},
      {"gold on rank 7", "k8/9/9/9/9/9/4G4/4P4/K8 b - 1", blockedGoldPenalty, 0},
      {"silver on the edge file with its rear diagonal held", "k8/9/9/9/8S/7G1/9/9/K8 b - 1", blockedSilverPenalty,
       -512},
      {"silver on the edge file with its rear diagonal free", "k8/9/9/9/8S/9/9/9/K8 b - 1", blockedSilverPenalty, 0},
      {"two promoted rooks in the camp with the king", "9/k8/+R+R7/9/9/9/9/9/K8 b - 1", rooksInEnemyCamp, 10240},
      {"one promoted rook left", "9/k8/+R8/9/9/9/9/9/K8 b R 1", rooksInEnemyCamp, 0},
      {"rook behind an advancing pawn", "k8/9/7p1/9/7P1/9/9/7R1/K8 b - 1", rookFileAttack, 4096},
      {"a second attack on the pawn's square", "k8/9/6sp1/9/7P1/9/9/7R1/K8 b - 1", rookFileAttack, 0},
      {"rook on an open file", "k8/9/9/9/9/9/9/7R1/K8 b - 1", rookFileAttack, 2048},
      {"knight check on an uncovered king", "4k4/9/9/9/9/9/9/9/K8 b N 1", knightCheckThreatSum, 3584},
      {"knight check with a gold in hand", "4k4/9/9/9/9/9/9/9/K8 b NG 1", knightCheckThreatSum, 7168},
      {"no knight check on rank 8", "9/9/9/9/9/9/9/4k4/K8 b N 1", knightCheckThreatSum, 0},
      {"no knight check on rank 9", "9/9/9/9/9/9/9/9/K3k4 b N 1", knightCheckThreatSum, 0},
  };
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    const SimpleState s = zuk::test::stateFromSfen(c.sfen);
    EXPECT_EQ(c.term(NumEffectState(s)), c.value);
    // Flipping swaps the roles of BLACK and WHITE, so an evaluation that favours BLACK must now
    // favour WHITE by the same amount.
    EXPECT_EQ(c.term(NumEffectState(zuk::test::flipped(s))), -c.value);
  }
}

TEST(PlacementTermsTest, InitialPositionIsZero) {
  const NumEffectState s;
  // The initial position meets none of the conditions these terms reward or penalise.
  for (auto term : {rooksInEnemyCamp, blockedGoldPenalty, blockedSilverPenalty, rookFileAttack, enteringKings,
                    knightCheckThreatSum})
    EXPECT_EQ(term(s), 0);
}

}  // namespace
}  // namespace zuk::eval

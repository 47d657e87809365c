/*
 * Checks which moves onto a square next to a target come out of the adjacent-attack generator,
 * using a table of positions. For each row, the lambda finds the step from the adjacent square
 * into the target and picks the matching set of attacking types. It then keeps only the mover's
 * on-board pieces that already reach the adjacent square and passes both to
 * generateAdjacentAttacks. The row's expected string fixes the exact order of the moves.
 */
#include "move_generation/adjacent_attacks.h"

#include "move_generation/generator_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

// Every attacker of the adjacent square moves, with the type set of the step from it to the
// target, as the two attack generators call it.
const auto adjacentAttacks = []<Player P>(const NumEffectState& s, Position target, Position adjacent,
                                          MoveStore& store) {
  // The step is read through shortDirection<P>, so the same neighbour pair can give a different
  // direction for each player.
  const Direction d = BoardTable::shortDirection<P>(adjacent, target);
  unsigned types = 0;
  switch (d) {
    case U: types = ATTACKING_TYPES_STEP_U; break;
    // Directions that mirror each other share one type set.
    case UL:
    case UR: types = ATTACKING_TYPES_STEP_UL_UR; break;
    case L:
    case R:
    case D: types = ATTACKING_TYPES_STEP_L_R_D; break;
    case DL:
    case DR: types = ATTACKING_TYPES_STEP_DL_DR; break;
    // FAIL() returns from the lambda, so a row whose squares are not neighbours fails without
    // calling the generator.
    default: FAIL() << "not a neighbour";
  }
  // effectSet holds pieces of both players that reach the adjacent square; the mask keeps only P's
  // pieces on the board.
  const PieceMask candidates = s.effectSet(adjacent) & s.onBoardMask(P);
  generateAdjacentAttacks<P>(s, adjacent, s.boardWord(adjacent), store.cursor(), types, candidates);
};

// One row: a piece list, the target and adjacent squares as file-then-rank numbers, and the
// expected moves. For example, S44 with target 52 and adjacent 53 is a step U, and it expects
// 4453+ then 4453.
struct AdjacentRow {
  const char* label;
  const char* pieces;
  int target;
  int adjacent;
  // Space-separated moves in generation order; a trailing + marks a promotion, and an empty string
  // means no move.
  const char* expected;
};

// Which forms of a mover attack the target from the square, by the mover's type, whether it may
// promote and the step into the target.
TEST(AdjacentAttacks, ListsTheFormsThatAttackTheTarget) {
  const std::vector<AdjacentRow> rows = {
      {"silver forward into the zone, step U: promoted first", "K99 k91 S44", 52, 53, "4453+ 4453"},
      {"silver in the zone, step DL: unpromoted only", "K99 k91 S33", 53, 42, "3342"},
      {"silver able to promote, step D: promoted only", "K99 k91 S42", 52, 51, "4251+"},
      {"silver unable to promote, step R: nothing", "K99 k91 S76", 55, 65, ""},
      {"pawn outside the zone, step U", "K99 k91 P55", 53, 54, "5554"},
      {"pawn into the zone, step U: promoted only", "K99 k91 P54", 52, 53, "5453+"},
      {"pawn into the zone, step UL: promoted", "K99 k91 P34", 42, 33, "3433+"},
      {"pawn outside the zone, step UL: nothing", "K99 k91 P37", 45, 36, ""},
      {"lance to rank 2: promoted only", "K99 k91 L59", 51, 52, "5952+"},
      {"lance to rank 3: promoted, then unpromoted", "K99 k91 L59", 52, 53, "5953+ 5953"},
      {"lance outside the zone", "K99 k91 L59", 55, 56, "5956"},
      {"bishop unable to promote, step U: nothing", "K99 k91 B76", 53, 54, ""},
      {"bishop from the zone, step U: promoted only", "K99 k91 B21", 53, 54, "2154+"},
      {"bishop unable to promote, step UL: unpromoted", "K99 k91 B28", 55, 46, "2846"},
      {"rook unable to promote, step U", "K99 k91 R16", 55, 56, "1656"},
      {"rook unable to promote, step UL: nothing", "K99 k91 R16", 55, 46, ""},
      {"rook in the zone, step D: promoted only", "K99 k91 R12", 53, 52, "1252+"},
      {"gold diagonally backward: nothing", "K99 k91 G45", 55, 44, ""},
      {"gold, step U", "K99 k91 G57", 55, 56, "5756"},
      {"knight into the zone: promoted only", "K99 k91 N45", 52, 53, "4553+"},
      {"promoted rook diagonally backward", "K99 k91 +R14", 55, 44, "1444"},
      {"promoted silver keeps its type", "K99 k91 +S57", 55, 56, "5756"},
      {"capture keeps the captured type", "K99 k91 G57 p56", 55, 56, "5756"},
      {"own king first, whatever the numbers", "K65 k91 G57", 55, 56, "6556 5756"},
      {"own king left out on an attacked square", "K65 k91 G57 r51", 55, 56, "5756"},
      {"pinned piece off its pin line: nothing", "K59 G58 r51 k91", 46, 47, ""},
      {"pinned piece along its pin line", "K59 G58 r51 k91", 56, 57, "5857"},
      {"several candidates in increasing piece number", "K99 k91 G44 S34 R13", 53, 43, "3443+ 4443 1343+"},
  };
  for (const AdjacentRow& row : rows)
    test::expectForBothPlayers(test::positionFromPieces(row.pieces), square(row.target), square(row.adjacent),
                               row.expected, adjacentAttacks, row.label);
}

}  // namespace
}  // namespace zuk::move_generation

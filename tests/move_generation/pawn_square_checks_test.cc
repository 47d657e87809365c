/*
 * Tests generatePawnSquareChecks, which lists checking moves built around the pawn square of the
 * opponent king: moves of pieces on that square, drops on its file and lance moves further down
 * the file. It writes through a MoveStore's cursor and sets a flag when it leaves out a pawn drop
 * that would mate. Each row is run for both players and for both starting values of the flag.
 */
#include "move_generation/pawn_square_checks.h"

#include "move_generation/generator_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

// pawnDropMateLeftOut is the flag value a row expects the generator to report.
struct PawnSquareRow {
  const char* label;
  const char* pieces;
  const char* expected;
  bool pawnDropMateLeftOut;
};

// The pass against the opponent king, for BLACK on the fixture and WHITE on the flipped one; the
// flag must come out the same for both.
void expectPawnSquareChecks(const PawnSquareRow& row) {
  // Both starting values are tried, which shows that the generator can set the flag but never
  // clears it.
  for (const bool flagBefore : {false, true}) {
    int calls = 0;
    // There is one flag per side. calls indexes them in the order the lambda runs: first BLACK on
    // the fixture, then WHITE on the flipped position.
    bool flags[2] = {flagBefore, flagBefore};
    const auto checks = [&]<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
      // The store's end pointer is passed by reference, so the generator's writes advance the
      // store.
      generatePawnSquareChecks<P>(s, s.kingSquareOf(alt(P)), store.cursor(), flags[calls++]);
    };
    test::expectForBothPlayers(test::positionFromPieces(row.pieces), Position(), Position(), row.expected, checks,
                               row.label);
    // The flag is only ever set.
    EXPECT_EQ(flags[0], row.pawnDropMateLeftOut || flagBefore) << row.label << " (BLACK)";
    EXPECT_EQ(flags[1], row.pawnDropMateLeftOut || flagBefore) << row.label << " (WHITE)";
  }
}

// With k59 the square in front of the king, seen from BLACK, would be past rank 9, so the first
// row expects nothing at all.
TEST(PawnSquareChecks, PiecesOnThePawnSquare) {
  const std::vector<PawnSquareRow> rows = {
      {"king on the attacker's last rank: no pawn square", "k59 K11 P* L*", "", false},
      {"own silver with an own lance behind: its moves off the file only", "k51 S52 L59 K99 P* L*",
       "5261+ 5261 5243+ 5243 5241+ 5241 5263+ 5263", false},
      {"own piece without a lance behind: nothing here", "k51 S52 R59 K99 P* L*", "", false},
      {"defender's piece: only the captures onto it", "k51 g52 G53 K99 P* L*", "5352", false},
  };
  for (const PawnSquareRow& row : rows) expectPawnSquareChecks(row);
}

TEST(PawnSquareChecks, DropsOnTheFile) {
  // With k51 the pawn square is 52. Lance drops run from 52 down the file, nearest first. A pawn
  // drop is listed only when some escape is left to the king; otherwise it is left out and the
  // flag is set.
  const std::vector<PawnSquareRow> rows = {
      {"own pawn on the file: lance drops only, nearest first", "k51 P57 K99 P* L*", "L*52 L*53 L*54 L*55 L*56", false},
      {"free neighbour: the pawn drop without further test", "k51 K99 P*", "P*52", false},
      {"pawn drop that mates: left out, lance drops stay", "k51 l41 l61 p42 p62 S43 K99 P* L*",
       "4352+ 4352 L*52 L*53 L*54 L*55 L*56 L*57 L*58 L*59", true},
      {"pawn cuts the only attack on a neighbour: listed", "k51 l41 l61 R92 K99 P*", "9252+ P*52", false},
      {"neighbour beyond attacked twice: the drop mates", "k51 l41 l61 R92 G43 K99 P*", "4352 9252+", true},
      {"a line from ahead of the pawn square frees nothing: the drop mates", "k51 l41 p42 B61 L69 K99 P*", "6152+",
       true},
      {"neighbour beyond holds a defender: the drop mates", "k51 l41 l61 p42 R92 K99 P*", "9252+", true},
  };
  for (const PawnSquareRow& row : rows) expectPawnSquareChecks(row);
}

TEST(PawnSquareChecks, LanceFurtherDownTheFile) {
  // Here the lance on 57 reaches the far end of the file. A pin along the file still lets it
  // capture on 54, but a pin on a diagonal does not.
  const std::vector<PawnSquareRow> rows = {
      {"lance captures the defender at the end of the file", "k51 r54 L57 K99", "5754", false},
      {"lance pinned along the file may capture", "k51 r54 L57 K59", "5754", false},
      {"lance pinned along a diagonal may not", "k51 r54 L57 K79 b35", "", false},
      {"own gold at the end of the file: off-file moves, then its step onto the pawn square", "k51 G53 L57 K99 P* L*",
       "5362 5342 5363 5343 5352 P*52 L*52", false},
  };
  for (const PawnSquareRow& row : rows) expectPawnSquareChecks(row);
}

}  // namespace
}  // namespace zuk::move_generation

/*
 * Table tests of generateLineBlockerChecks for rook and bishop lines, run through
 * expectForBothPlayers. Each row names the square of the attacker's line piece; the helper reads
 * that piece and its number and aims at the defender's king. The expected list holds the checks
 * made by clearing the single piece between them, either by capturing a defender or by moving an
 * own piece off the line.
 */
#include "move_generation/line_blocker_checks.h"

#include "move_generation/generator_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

template <Ptype L>
void expectLineBlockerChecks(const char* label, const char* pieces, int lineSquare, const char* expected) {
  const auto checks = []<Player P>(const NumEffectState& s, Position line, Position, MoveStore& store) {
    const Piece piece = s.boardWord(line);
    generateLineBlockerChecks<P, L>(s, s.kingSquareOf(alt(P)), piece, piece.number(), store.cursor());
  };
  test::expectForBothPlayers(test::positionFromPieces(pieces), square(lineSquare), Position(), expected, checks, label);
}

TEST(LineBlockerChecks, CapturesTheSingleDefenderBetween) {
  // Only a lone piece between the line piece and the king counts, and one on the king's neighbour
  // square is left to another pass; a capture onto rank 3 appears only promoted, as 5953+ shows.
  expectLineBlockerChecks<ROOK>("two pieces between: nothing", "k51 R59 p53 G56 K99", 59, "");
  expectLineBlockerChecks<ROOK>("defender next to the king: the neighbour pass's", "k51 R59 g52 K99", 59, "");
  expectLineBlockerChecks<ROOK>("defender two squares away outside the zone", "k55 R15 s35 K99", 15, "1535");
  expectLineBlockerChecks<ROOK>("defender in the zone: promoted only", "k51 R59 s53 K99", 59, "5953+");
  expectLineBlockerChecks<ROOK>("promoted rook keeps its type", "k51 +R59 s53 K99", 59, "5953");
  expectLineBlockerChecks<BISHOP>("bishop capture along a diagonal", "k55 B99 g77 K19", 99, "9977");
  expectLineBlockerChecks<ROOK>("line piece pinned off the line: no capture", "k55 R15 s35 K17 r13", 15, "");
}

TEST(LineBlockerChecks, MovesTheOwnPieceBetweenOffTheLine) {
  // With the gold on 35 between R15 and k55, 3525 is missing because 25 still blocks the rank;
  // 3545 stays on the rank, but the gold's own step there checks the king.
  expectLineBlockerChecks<ROOK>("gold on the king's rank: moves off the rank, then the sideways step",
                                "k55 R15 G35 K99", 15, "3544 3524 3534 3536 3545");
  expectLineBlockerChecks<ROOK>("knight: its jumps only", "k51 R59 N55 K99", 59, "5563+ 5563 5543+ 5543");
  // The back step 7364 appears unpromoted only, because a promoted silver on 64 would not attack
  // 55 diagonally backwards.
  expectLineBlockerChecks<BISHOP>("silver stepping diagonally back onto the neighbour: unpromoted only",
                                  "k55 B91 S73 K19", 91, "7362+ 7362 7384+ 7384 7372+ 7372 7364");
  expectLineBlockerChecks<BISHOP>("silver stepping forward into the zone: both forms", "k42 B86 S64 K19", 86,
                                  "6473+ 6473 6455 6463+ 6463 6453+ 6453");
  expectLineBlockerChecks<ROOK>("blocker pinned on another line: its pin line only, no step", "k51 R59 G53 K97 b42", 59,
                                "5342");
  expectLineBlockerChecks<ROOK>("own king between: its steps off the line", "k51 R59 K55", 59,
                                "5564 5546 5544 5566 5565 5545");
}

}  // namespace
}  // namespace zuk::move_generation

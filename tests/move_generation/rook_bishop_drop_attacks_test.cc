/*
 * Tests the rook and bishop drop generators, which list drops on lines through target square 55.
 * expectDrops builds a callback that takes the line ends from lineEnd. It calls the bishop
 * generator when P holds a bishop in hand and the rook generator when P holds a rook, bishop
 * first. TestEmpty selects both the generator variant and the line-end mode. expectForBothPlayers
 * checks the result for BLACK and for the flipped board.
 */
#include "move_generation/rook_bishop_drop_attacks.h"

#include "move_generation/generator_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

// The end of the line from the target with P's step d: the first occupied cell, or with
// PastPieces the border cell, so that the walk meets the pieces on the way.
template <Player P, bool PastPieces>
Position lineEnd(const NumEffectState& s, Position target, Direction d) {
  // stepOf<P> orients the step for P, so each named direction points the same way relative to that
  // player.
  const Offset step = Offset::makeDirect(stepOf<P>(d));
  Position p = target + step;
  while (!s.boardWord(p).isEdge() && (PastPieces || s.boardWord(p).isEmptyCell())) p += step;
  return p;
}

template <bool TestEmpty>
void expectDrops(const char* label, const char* pieces, const char* expected) {
  // The second Position argument goes unused.
  const auto drops = []<Player P>(const NumEffectState& s, Position target, Position, MoveStore& store) {
    // One flag drives both the generator variant and whether line ends walk past pieces, keeping
    // the two consistent.
    constexpr bool pastPieces = TestEmpty;
    // The bishop pass runs before the rook pass, so a hand holding both would list bishop drops
    // first.
    if (s.hasPieceOnStand(P, BISHOP))
      generateBishopDropAttacks<P, TestEmpty>(
          s, target, store.cursor(), lineEnd<P, pastPieces>(s, target, DR), lineEnd<P, pastPieces>(s, target, UL),
          lineEnd<P, pastPieces>(s, target, DL), lineEnd<P, pastPieces>(s, target, UR));
    if (s.hasPieceOnStand(P, ROOK))
      generateRookDropAttacks<P, TestEmpty>(s, target, store.cursor(), lineEnd<P, pastPieces>(s, target, R),
                                            lineEnd<P, pastPieces>(s, target, L), lineEnd<P, pastPieces>(s, target, U),
                                            lineEnd<P, pastPieces>(s, target, D));
  };
  // Every case uses 55 as the target.
  test::expectForBothPlayers(test::positionFromPieces(pieces), square(55), Position(), expected, drops, label);
}

// Farthest square first on each line; the rook's first line runs toward the player's own side.
TEST(RookBishopDropAttacks, WalkEachLineFromItsEndTowardTheTarget) {
  expectDrops<false>("rook, open lines", "K98 k11 R*",
                     "R*59 R*58 R*57 R*56 R*15 R*25 R*35 R*45 R*95 R*85 R*75 R*65 R*51 R*52 R*53 R*54");
  expectDrops<false>("bishop, open lines", "K98 k12 B*",
                     "B*11 B*22 B*33 B*44 B*91 B*82 B*73 B*64 B*19 B*28 B*37 B*46 B*99 B*88 B*77 B*66");
  // The pawn on 56 closes that line at once; P35 leaves only 45 on its line.
  expectDrops<false>("line end next to the target gives nothing on that line", "K98 k11 R* p56 P35",
                     "R*45 R*95 R*85 R*75 R*65 R*51 R*52 R*53 R*54");
  // All four neighbours of 55 are occupied, so every line ends next to the target and no drop is
  // listed.
  expectDrops<false>("all four lines closed next to the target", "K98 k11 R* s56 g54 G45 G65", "");
}

TEST(RookBishopDropAttacks, TestingVariantSkipsOccupiedSquaresAndWalksOn) {
  // The pawns on 57 and 53 are stepped over; 58, 59, 52 and 51 are still listed, but 57 and 53 are
  // not.
  expectDrops<true>("occupied squares on two lines", "K98 k11 R* p57 P53",
                    "R*59 R*58 R*56 R*15 R*25 R*35 R*45 R*95 R*85 R*75 R*65 R*51 R*52 R*54");
  expectDrops<true>("bishop past a piece", "K98 k12 B* s33",
                    "B*11 B*22 B*44 B*91 B*82 B*73 B*64 B*19 B*28 B*37 B*46 B*99 B*88 B*77 B*66");
}

}  // namespace
}  // namespace zuk::move_generation

/*
 * Tests the safe-move generator, which keeps a piece's moves to destinations the opponent does not
 * attack once the piece has left its square. One test drives generateSafeMovesOfPiece on hand-made
 * cases for both players. Another compares the pinned-aware dispatcher with the unrestricted and
 * line-masked workers on one pinned silver. The last checks every non-king piece in random
 * positions against the reference, both as text and as exact moves.
 */
#include "move_generation/safe_moves.h"

#include "move_generation/generator_fixture.h"
#include "move_generation/reference_moves.h"

#include <gtest/gtest.h>

namespace zuk::move_generation {
namespace {

using test::expectForBothPlayers;
using test::positionFromPieces;
using test::square;

struct SafeCase {
  const char* name;
  const char* pieces;
  // The square of the piece whose moves are generated, on BLACK's board.
  int square;
  const char* expected;
};

// In the pinned-gold rows, taking the undefended pinning lance on 57 is the gold's only safe move.
// Once g56 defends the lance, the gold has none.
TEST(SafeMoves, OnlyDestinationsTheOpponentDoesNotAttackOnceThePieceHasLeft) {
  const SafeCase cases[] = {
      {"gold in front of a rook: the square behind it opens", "G55 r58", 55, "5564 5544 5565 5545"},
      {"pawn with a rook behind it: the square ahead opens", "P55 r59", 55, ""},
      {"silver capturing an undefended pawn, last", "S55 p54", 55, "5564 5546 5544 5566 5554"},
      {"silver, the pawn defended by a rook", "S55 p54 r51", 55, "5564 5546 5544 5566"},
      {"pinned gold capturing the undefended pinning lance", "K59 G58 l57", 58, "5857"},
      {"pinned gold, the lance defended", "K59 G58 l57 g56", 58, ""},
      {"knight with one jump unsafe", "N55 g73", 55, "5543+ 5543"},
      {"bishop with one square of a line unsafe", "B55 p72", 55,
       "5564 5582+ 5591+ 5546 5537 5528 5519 5544 5533+ 5522+ 5511+ 5566 5577 5588 5599"},
      {"lance with one square of its line unsafe", "L57 n41", 57, "5751+ 5752+ 5754 5755 5756"},
      {"pawn into the zone", "P54", 54, "5453+"},
      {"promoted rook next to an opponent king", "+R55 k53", 55,
       "5546 5566 5553 5556 5557 5558 5559 5565 5575 5585 5595 5545 5535 5525 5515"},
      {"rook with line ends attacked by a bishop", "R55 b77", 55,
       "5554 5553+ 5552+ 5551+ 5556 5557 5558 5565 5575 5585 5545 5535 5525 5515"},
      {"promoted pawn keeps its type", "+P55 p53", 55, "5564 5544 5556 5565 5545"},
  };
  for (const SafeCase& c : cases) {
    // The piece is read from the board at from; the second Position is unused.
    const auto generate = [&]<Player P>(const state::NumEffectState& s, Position from, Position, MoveStore& store) {
      generateSafeMovesOfPiece<P>(s, s.boardWord(from), store);
    };
    expectForBothPlayers(positionFromPieces(c.pieces), square(c.square), Position(), c.expected, generate, c.name);
  }
}

TEST(SafeMoves, DispatcherAndWorkersAgree) {
  // A silver pinned by an adjacent rook: the dispatcher keeps it on its file, the unrestricted
  // worker does not.
  const state::NumEffectState s(positionFromPieces("K59 S57 r56 p46"));
  const Piece silver = s.boardWord(square(57));
  const std::vector<Move> dispatched = test::collect([&](MoveStore& store) {
    // Each of the three runs builds its filter with the silver's own square.
    SafeMoveFilter<BLACK> filter(s, store, silver.square());
    generatePtypeSafeMoves<BLACK, SILVER>(s, silver, filter);
  });
  // movesToText ends each move with a space.
  EXPECT_EQ(test::movesToText(dispatched), "5756 ");
  const std::vector<Move> unrestricted = test::collect([&](MoveStore& store) {
    SafeMoveFilter<BLACK> filter(s, store, silver.square());
    generatePtypeSafeMovesUnrestricted<BLACK, SILVER>(s, silver, filter);
  });
  // The rook covers 66 and the pawn on 46; it stands undefended on 56.
  EXPECT_EQ(test::movesToText(unrestricted), "5748 5768 5756 ");
  const std::vector<Move> masked = test::collect([&](MoveStore& store) {
    SafeMoveFilter<BLACK> filter(s, store, silver.square());
    // From the unrestricted list, the mask LINE_FILE | LINE_UL_DR keeps only 5768 here.
    generatePtypeSafeMovesRestricted<BLACK, SILVER>(s, silver, filter, LINE_FILE | LINE_UL_DR);
  });
  EXPECT_EQ(test::movesToText(masked), "5768 ");
}

// Every piece but the kings, of both players, in positions of random games.
TEST(SafeMoves, EqualTheReferenceOnRandomPositions) {
  // Every case is checked for every piece number.
  for (const test::RandomCase& c : test::randomCases()) {
    const state::NumEffectState s(c.position);
    for (int number = 0; number < Piece::SIZE; ++number) {
      const Piece piece = s.pieceWord(number);
      // Unused numbers, pieces in hand and kings are skipped.
      if (!c.position.isPieceInUse(number) || !piece.isOnBoard() || piece.ptype() == KING) continue;
      const std::vector<Move> got = test::collect([&](MoveStore& store) {
        if (piece.owner() == BLACK)
          generateSafeMovesOfPiece<BLACK>(s, piece, store);
        else
          generateSafeMovesOfPiece<WHITE>(s, piece, store);
      });
      const std::vector<Move> expected = c.reference.safeMoves(piece.square());
      // The text comparison gives a readable failure; the next line then also requires exact Move
      // equality, and ASSERT stops at the first mismatch.
      ASSERT_EQ(test::movesToText(got), test::movesToText(expected)) << c.position << piece;
      ASSERT_EQ(got, expected) << c.position << piece;
    }
  }
}

}  // namespace
}  // namespace zuk::move_generation

/*
 * Tests generateMovesToSquare, its variant that leaves out one piece, and the entry that takes the
 * player at run time. Table rows set positions and list the expected moves onto one square for
 * both players: movers come in piece-number order, each promoting form before its plain form.
 * Random positions from played games are then compared square by square against the reference
 * enumerator.
 */
#include "move_generation/move_to.h"

#include "move_generation/generator_fixture.h"
#include "move_generation/reference_moves.h"

#include <gtest/gtest.h>

namespace zuk::move_generation {
namespace {

using test::expectForBothPlayers;
using test::positionFromPieces;
using test::square;

// Selects the entry a row runs: every mover, or every mover except the side's own king.
enum class MoveToEntry { All, ExceptKing };

struct MoveToCase {
  const char* name;
  const char* pieces;
  int target;
  MoveToEntry entry;
  const char* expected;
};

// In the first row the knight on 65 gives both 6553+ and 6553, while the rook on 58 gives only
// 5853+. Lances and knights that land where they could never move again appear only promoting:
// 5752+ and 5751+. A pawn outside the zone, promoted pieces and the king appear only plain.
TEST(MovesToSquare, MoversInPieceNumberOrderWithTheirPromotionForms) {
  const MoveToCase cases[] = {
      {"captures of a gold by six kinds", "N65 S44 G43 B75 +B62 R58 g53", 53, MoveToEntry::All,
       "6553+ 6553 4453+ 4453 4353 7553+ 6253 5853+"},
      {"onto an empty square in the zone", "P53 N64 S61 S43 B74", 52, MoveToEntry::All,
       "5352+ 6452+ 6152+ 6152 4352+ 4352 7452+"},
      {"lance onto rank 3", "L57", 53, MoveToEntry::All, "5753+ 5753"},
      {"lance onto rank 2", "L57", 52, MoveToEntry::All, "5752+"},
      {"lance onto rank 1", "L57", 51, MoveToEntry::All, "5751+"},
      {"moves out of the zone", "S63 G55 B32 R52", 54, MoveToEntry::All, "6354+ 6354 5554 3254+ 5254+"},
      {"knight onto rank 4", "N75 N66", 54, MoveToEntry::All, "6654"},
      {"knight onto rank 3", "N75", 63, MoveToEntry::All, "7563+ 7563"},
      {"pawn outside the zone", "P56", 55, MoveToEntry::All, "5655"},
      {"promoted pieces and the king move plain", "+P44 +R52 K64", 53, MoveToEntry::All, "4453 6453 5253"},
      {"capture of a promoted rook", "G54 +r53", 53, MoveToEntry::All, "5453"},
      {"pinned gold along its pin line", "K59 G57 r51", 56, MoveToEntry::All, "5756"},
      {"pinned gold off its pin line", "K59 G57 r51", 66, MoveToEntry::All, ""},
      {"gold pinned on a diagonal, off it", "K59 G48 b15", 47, MoveToEntry::All, ""},
      {"gold pinned on a diagonal, along it", "K59 G48 b15", 37, MoveToEntry::All, "4837"},
      {"pinned rook capturing its pinner", "K59 R57 r53", 53, MoveToEntry::All, "5753+"},
      {"king onto a square the opponent attacks", "K59 G49 r18", 58, MoveToEntry::All, "4958"},
      {"king onto a square only its own side attacks", "K59 G49", 58, MoveToEntry::All, "4958 5958"},
      {"king excluded", "K59 G49", 58, MoveToEntry::ExceptKing, "4958"},
      {"the square behind the king on a checking line reads as unattacked", "K58 r51 G49", 59, MoveToEntry::All,
       "4959 5859"},
      {"nobody attacks the square", "G55 p11", 11, MoveToEntry::All, ""},
  };
  for (const MoveToCase& c : cases) {
    // The second position argument is not used; expectForBothPlayers requires its signature.
    const auto generate = [&]<Player P>(const state::NumEffectState& s, Position target, Position, MoveStore& store) {
      if (c.entry == MoveToEntry::All)
        generateMovesToSquare<P>(s, target, store);
      else
        generateMovesToSquareExcept<P>(s, target, s.kingPiece(P), store);
    };
    expectForBothPlayers(positionFromPieces(c.pieces), square(c.target), Position(), c.expected, generate, c.name);
  }
}

TEST(MovesToSquare, PlayerChosenAtRunTime) {
  // Both sides have pieces next to 54, so each player gets a non-empty list to compare.
  const state::NumEffectState s(positionFromPieces("G55 s45 g64 K59 k51"));
  for (const Player p : {BLACK, WHITE}) {
    const std::vector<Move> atRunTime =
        test::collect([&](MoveStore& store) { generateMovesToSquareOfPlayer(p, s, square(54), store); });
    const std::vector<Move> fixed =
        test::collectFor(p, [&]<Player P>(MoveStore& store) { generateMovesToSquare<P>(s, square(54), store); });
    // Keeps the equality from passing on two empty lists.
    EXPECT_FALSE(fixed.empty());
    EXPECT_EQ(atRunTime, fixed);
  }
}

// Every square that is empty or holds an opponent piece, for both players, in positions of
// random games: the moves onto it equal the reference's, in piece-number order; without the
// king they are the same list less the king's move.
TEST(MovesToSquare, EqualTheReferenceOnRandomPositions) {
  for (const test::RandomCase& c : test::randomCases()) {
    const state::NumEffectState s(c.position);
    for (const Player p : {BLACK, WHITE}) {
      for (int x = 1; x <= 9; ++x) {
        for (int y = 1; y <= 9; ++y) {
          const Position target(x, y);
          // Squares holding the player's own pieces are skipped, because no move can go there.
          if (s.boardWord(target).isPlayerPiece(p)) continue;
          const std::vector<Move> all =
              test::collectFor(p, [&]<Player P>(MoveStore& store) { generateMovesToSquare<P>(s, target, store); });
          const std::vector<Move> expected = c.reference.movesToSquare(p, target);
          // The text comparison comes first because it gives a readable diff; the second assertion
          // then compares the full move words.
          ASSERT_EQ(test::movesToText(all), test::movesToText(expected)) << c.position << target;
          ASSERT_EQ(all, expected) << c.position << target;
          // Problem positions can lack a king, and then the except-king entry has no piece to
          // leave out.
          if (!s.kingPiece(p).isOnBoard()) continue;
          const std::vector<Move> withoutKing = test::collectFor(
              p, [&]<Player P>(MoveStore& store) { generateMovesToSquareExcept<P>(s, target, s.kingPiece(P), store); });
          // The reference is given the king's piece number and drops that piece's moves, so both
          // sides must equal the full list less the king's move.
          ASSERT_EQ(withoutKing, c.reference.movesToSquare(p, target, Piece::kingNumber(p))) << c.position << target;
        }
      }
    }
  }
}

}  // namespace
}  // namespace zuk::move_generation

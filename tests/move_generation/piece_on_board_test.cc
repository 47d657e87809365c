/*
 * Tests the generators of one piece's moves: plain, masked and per piece type. PieceCase tables
 * check order, promotion forms, pin lines and the caller's line mask for BLACK and, flipped, for
 * WHITE. The move words are checked for capture type and promoting twin, and every piece in random
 * game positions is compared against the reference enumerator, with and without a random mask.
 */
#include "move_generation/piece_on_board.h"

#include "move_generation/generator_fixture.h"
#include "move_generation/piece_case.h"
#include "move_generation/reference_moves.h"

#include <gtest/gtest.h>

#include <random>

namespace zuk::move_generation {
namespace {

using test::positionFromPieces;
using test::square;
using test_support::Entry;
using test_support::PieceCase;
using test_support::runPieceCase;

// Short-range pieces, the lance and the king: order and promotion forms.
TEST(PieceMoves, ShortRangePiecesListTheirMovesInOrder) {
  // The mask 0 leaves out no line. A lance lists its squares from the farthest back toward itself:
  // on 57, squares 51 and 52 appear only promoting, 53 both ways, 54 to 56 only plain. A knight on
  // rank 4 lands on rank 2, so its jumps appear only promoting. A silver stepping from rank 5 to
  // rank 4 stays outside the zone and gets no promoting form.
  const PieceCase cases[] = {
      {"lance on an open file", "L57", 57, Entry::Plain, 0, "5751+ 5752+ 5753+ 5753 5754 5755 5756"},
      {"lance on rank 3", "L53", 53, Entry::Plain, 0, "5351+ 5352+"},
      {"lance on rank 4", "L54", 54, Entry::Plain, 0, "5451+ 5452+ 5453+ 5453"},
      {"lance facing an opponent gold", "L57 g52", 57, Entry::Plain, 0, "5752+ 5753+ 5753 5754 5755 5756"},
      {"lance facing an own piece", "L57 P54", 57, Entry::Plain, 0, "5755 5756"},
      {"lance facing a piece on rank 2 captures it promoting only", "L55 s52", 55, Entry::Plain, 0,
       "5552+ 5553+ 5553 5554"},
      {"knight on rank 5", "N55", 55, Entry::Plain, 0, "5563+ 5563 5543+ 5543"},
      {"knight on rank 3", "N53", 53, Entry::Plain, 0, "5361+ 5341+"},
      {"knight on rank 4", "N54", 54, Entry::Plain, 0, "5462+ 5442+"},
      {"knight on rank 6", "N56", 56, Entry::Plain, 0, "5664 5644"},
      {"knight on the edge file", "N16", 16, Entry::Plain, 0, "1624"},
      {"knight jumping onto own and opponent pieces", "N55 P63 b43", 55, Entry::Plain, 0, "5543+ 5543"},
      {"silver on rank 4", "S54", 54, Entry::Plain, 0, "5463+ 5463 5445 5443+ 5443 5465 5453+ 5453"},
      {"silver on rank 5", "S55", 55, Entry::Plain, 0, "5564 5546 5544 5566 5554"},
      {"silver on rank 2", "S52", 52, Entry::Plain, 0, "5261+ 5261 5243+ 5243 5241+ 5241 5263+ 5263 5251+ 5251"},
      {"pawn on rank 4", "P54", 54, Entry::Plain, 0, "5453+"},
      {"pawn on rank 5", "P55", 55, Entry::Plain, 0, "5554"},
      {"pawn on rank 2", "P52", 52, Entry::Plain, 0, "5251+"},
      {"pawn capturing a promoted pawn", "P55 +p54", 55, Entry::Plain, 0, "5554"},
      {"pawn blocked by an own piece", "P55 G54", 55, Entry::Plain, 0, ""},
      {"gold with an own piece and an opponent pawn next to it", "G55 P64 p44", 55, Entry::Plain, 0,
       "5544 5554 5556 5565 5545"},
      {"promoted pawn moves as a gold and stays promoted", "+P55", 55, Entry::Plain, 0,
       "5564 5544 5554 5556 5565 5545"},
      {"promoted silver in the corner", "+S11", 11, Entry::Plain, 0, "1112 1121"},
      {"king with every neighbour free", "K55", 55, Entry::Plain, 0, "5564 5546 5554 5556 5544 5566 5565 5545"},
      {"king keeps off attacked squares and captures", "K55 g44 p64", 55, Entry::Plain, 0, "5564 5546 5556 5544 5566"},
  };
  // Each row is checked for BLACK and, on the flipped position, for WHITE.
  for (const PieceCase& c : cases) runPieceCase(c);
}

// A pinned piece moves only along the line through it and its king; a knight not at all.
TEST(PieceMoves, PinnedPiecesStayOnTheirPinLine) {
  // The pinned rook on 57 slides up to and onto its pinner at 53 and back to 58 beside the king.
  // It may not leave file 5, and the capture at 53 enters the zone, so only its promoting form
  // appears.
  const PieceCase cases[] = {
      {"silver pinned on the file", "K59 S57 r51", 57, Entry::Plain, 0, "5756"},
      {"silver pinned on a diagonal", "K59 S48 b15", 48, Entry::Plain, 0, "4837"},
      {"pawn pinned on a rank", "K99 P59 r19", 59, Entry::Plain, 0, ""},
      {"pinned knight, plain switch", "K59 N57 r51", 57, Entry::Plain, 0, ""},
      {"pinned knight, masked switch", "K59 N57 r51", 57, Entry::Masked, 0, ""},
      {"pinned gold may capture the pinning lance", "K59 G58 l57", 58, Entry::Plain, 0, "5857"},
      {"pinned rook slides along its pin line", "K59 R57 r53", 57, Entry::Plain, 0, "5756 5755 5754 5753+ 5758"},
      {"pinned promoted bishop keeps its diagonal", "K99 +B77 b44", 77, Entry::Plain, 0, "7766 7755 7744 7788"},
      {"pinned lance on its file keeps its file", "K59 L58 r55", 58, Entry::Plain, 0, "5855 5856 5857"},
      {"pinned lance on a rank has no move", "K99 L59 r19", 59, Entry::Plain, 0, ""},
      {"a piece shielding the other king moves freely", "k51 G52 R59 K99", 52, Entry::Plain, 0,
       "5261 5241 5251 5253 5262 5242"},
  };
  // Same runner as above.
  for (const PieceCase& c : cases) runPieceCase(c);
}

// The caller's mask: only the masked switch reads it for an unpinned piece.
TEST(PieceMoves, MaskedSwitchLeavesOutTheCallersLines) {
  // The masked switch leaves out moves along a masked line in either direction. The silver on 55
  // with LINE_UL_DR loses 5564 and 5546 but keeps its other diagonal. Knight jumps lie on no line,
  // so ALL_LINES leaves them all. For a pinned piece the mask adds to what the pin already
  // removes.
  const PieceCase cases[] = {
      {"silver, masked, file", "S55", 55, Entry::Masked, LINE_FILE, "5564 5546 5544 5566"},
      {"silver, plain, file ignored", "S55", 55, Entry::Plain, LINE_FILE, "5564 5546 5544 5566 5554"},
      {"silver, masked, UL-DR", "S55", 55, Entry::Masked, LINE_UL_DR, "5544 5566 5554"},
      {"king liberties U and R only", "K59 G68 G48 G69", 59, Entry::Plain, 0, "5958 5949"},
      {"king liberties U and R, rank masked", "K59 G68 G48 G69", 59, Entry::Masked, LINE_RANK, "5958"},
      {"knight, masked with every line", "N55", 55, Entry::Masked, ALL_LINES, "5563+ 5563 5543+ 5543"},
      {"gold, masked rank and file", "G55", 55, Entry::Masked, LINE_RANK | LINE_FILE, "5564 5544"},
      {"pinned silver, masked with its own pin line too", "K59 S57 r51", 57, Entry::Masked, LINE_FILE, ""},
      {"pinned gold, masked off another line", "K59 G57 r51", 57, Entry::Masked, LINE_RANK, "5756 5758"},
      {"higher bits of the mask are ignored", "G55", 55, Entry::Masked, ~ALL_LINES, "5564 5544 5554 5556 5565 5545"},
  };
  // Same runner as above.
  for (const PieceCase& c : cases) runPieceCase(c);
}

TEST(PieceMoves, MoveWordsCarryTheCapturedTypeAndPromotionTwin) {
  // The silver on 54 can capture the promoted rook on 63. The lance on 19 looks down an open file
  // at the pawn on 11.
  const state::NumEffectState s(positionFromPieces("S54 +r63 L19 p11"));
  // collect runs the generator into a MoveStore and returns the moves as a vector.
  const std::vector<Move> silver =
      test::collect([&](MoveStore& store) { generatePtypeMoves<BLACK, SILVER>(s, s.boardWord(square(54)), store); });
  ASSERT_FALSE(silver.empty());
  // The first move captures the promoted rook on 63, promoting.
  EXPECT_EQ(silver[0].capturePtype(), PROOK);
  EXPECT_EQ(silver[0].ptypeO(), newPtypeO(BLACK, PSILVER));
  // The plain word of each pair differs from its promoting word only in the PROMOTE_FLIP bits, and
  // follows it directly.
  EXPECT_EQ(silver[0].intValue() ^ PROMOTE_FLIP, silver[1].intValue());
  EXPECT_EQ(silver[1].ptypeO(), newPtypeO(BLACK, SILVER));
  const std::vector<Move> lance =
      test::collect([&](MoveStore& store) { generatePtypeMoves<BLACK, LANCE>(s, s.boardWord(square(19)), store); });
  ASSERT_FALSE(lance.empty());
  // The lance lists its farthest square first, so its first move is the capture on 11 and all the
  // others go to empty squares.
  EXPECT_EQ(lance.front().capturePtype(), PAWN);
  for (std::size_t i = 1; i < lance.size(); ++i) EXPECT_EQ(lance[i].capturePtype(), PTYPE_EMPTY);
}

TEST(PieceMoves, KingOffTheBoardOrNotOursGivesNothing) {
  // A problem position without BLACK's king: its slot holds no board piece.
  const state::NumEffectState s(positionFromPieces("k51 G52"));
  // The king generator yields nothing both for a slot that is not on the board and for a king of
  // the other side.
  EXPECT_TRUE(
      test::collect([&](MoveStore& store) { generatePtypeMoves<BLACK, KING>(s, s.kingPiece(BLACK), store); }).empty());
  // WHITE's king passed as BLACK's.
  EXPECT_TRUE(
      test::collect([&](MoveStore& store) { generatePtypeMoves<BLACK, KING>(s, s.kingPiece(WHITE), store); }).empty());
}

// The plain entry is called without a mask, so its default applies; the mask is used only by the
// masked entry.
template <Player P>
std::vector<Move> pieceMovesOf(const state::NumEffectState& s, Piece piece, Entry entry, LineMask mask) {
  return test::collect([&](MoveStore& store) {
    if (entry == Entry::Plain)
      generatePieceMoves<P>(s, piece, store);
    else
      generatePieceMovesMasked<P>(s, piece, store, mask);
  });
}

// Every piece of both players in positions of random games: the plain switch gives the
// reference moves of the piece, the masked switch the same less a random set of lines.
TEST(PieceMoves, EqualTheReferenceOnRandomPositions) {
  // A fixed seed keeps the random masks the same from run to run.
  std::mt19937 rng(7);
  // Counts pinned pieces seen, so the test can show that the games reached that case.
  int pinnedSeen = 0;
  for (const test::RandomCase& c : test::randomCases()) {
    const state::NumEffectState s(c.position);
    for (int number = 0; number < Piece::SIZE; ++number) {
      const Piece piece = s.pieceWord(number);
      // Numbers not in use in the position and pieces in hand have no board moves to compare.
      if (!c.position.isPieceInUse(number) || !piece.isOnBoard()) continue;
      const Position from = piece.square();
      // The mask takes the low four bits of a random number.
      const LineMask mask = static_cast<LineMask>(rng() & 0xf);
      if (c.reference.isPinned(from)) ++pinnedSeen;
      std::vector<Move> plain, masked;
      // The player is a template parameter, so the piece's owner is turned into the matching
      // instantiation.
      if (piece.owner() == BLACK) {
        plain = pieceMovesOf<BLACK>(s, piece, Entry::Plain, 0);
        masked = pieceMovesOf<BLACK>(s, piece, Entry::Masked, mask);
      } else {
        plain = pieceMovesOf<WHITE>(s, piece, Entry::Plain, 0);
        masked = pieceMovesOf<WHITE>(s, piece, Entry::Masked, mask);
      }
      const std::vector<Move> expected = c.reference.pieceMoves(from);
      // The text comparison gives a readable diff; the following assertion compares the exact move
      // words.
      ASSERT_EQ(test::movesToText(plain), test::movesToText(expected)) << c.position << piece;
      ASSERT_EQ(plain, expected) << c.position << piece;
      const std::vector<Move> expectedMasked = c.reference.pieceMovesMasked(from, mask);
      ASSERT_EQ(test::movesToText(masked), test::movesToText(expectedMasked))
          << c.position << piece << " mask " << mask;
      ASSERT_EQ(masked, expectedMasked) << c.position << piece;
    }
  }
  // The games must reach the cases this test is about.
  EXPECT_GT(pinnedSeen, 0);
}

}  // namespace
}  // namespace zuk::move_generation

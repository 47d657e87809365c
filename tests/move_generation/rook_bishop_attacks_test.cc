/*
 * Tests the generators that bring a rook or bishop, plain or promoted, onto a line through a
 * target square. Each table row builds a board from a piece list and computes the line ends with
 * simpleLineEnds. It then runs the rook pass and the bishop pass for numbers 36 and 37 as BLACK,
 * and compares the text with the expected list. The same row then runs for WHITE on the flipped
 * board. Its expectation is BLACK's list flipped, and re-sorted by destination when boardOrder is
 * set.
 */
#include "move_generation/rook_bishop_attacks.h"

#include "move_generation/generator_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

// Line ends as the attack generator's scan would leave them on these boards (no attackers on
// the target's lines): the first occupied cell of each line, or with PastPieces the border cell,
// so that occupied squares on the way become candidates.
template <bool PastPieces>
void simpleLineEnds(const NumEffectState& s, Position target, Position* ends) {
  // ends is indexed by the Direction value, so the caller's eight-entry array must cover every
  // value from UL to DR.
  for (int d = UL; d <= DR; ++d) {
    // The walk runs against BLACK's offset for d, and this one orientation serves both players'
    // boards.
    const Offset step = -blackOffset(static_cast<Direction>(d));
    Position p = target + step;
    while (!s.boardWord(p).isEdge() && (PastPieces || s.boardWord(p).isEmptyCell())) p += step;
    ends[d] = p;
  }
}

// Every move is written through one shared cursor, so the result keeps the generators' order: all
// rook moves first, then the moves of bishop 36, then those of bishop 37.
template <Player P>
std::vector<Move> slideAttacks(const NumEffectState& s, Position target, bool pastPieces) {
  Position ends[8];
  if (pastPieces)
    simpleLineEnds<true>(s, target, ends);
  else
    simpleLineEnds<false>(s, target, ends);
  // out starts at the end of the empty vector, and each generator advances it past the moves it
  // writes.
  MoveVector moves;
  Move* out = moves.end();
  generateRookMoveAttacks<P>(s, target, out, ends);
  // Only numbers 36 and 37 are scanned for bishops; a number P does not hold on the board is
  // skipped.
  for (const int number : {36, 37}) {
    if (!s.onBoardMask(P).test(number)) continue;
    const Piece bishop = s.pieceWord(number);
    // The template argument picks the plain or promoted bishop rules from the piece's current
    // type.
    if (isBasic(bishop.ptype()))
      generateBishopMoveAttacks<P, BISHOP>(s, target, out, ends, bishop, number);
    else
      generateBishopMoveAttacks<P, PBISHOP>(s, target, out, ends, bishop, number);
  }
  // Until setEnd commits the cursor, the vector still reads as empty.
  moves.setEnd(out);
  return std::vector<Move>(moves.begin(), moves.end());
}

// target and the squares in expected are two-digit file-rank numbers on BLACK's board; expected is
// empty when nothing may be produced.
struct LineRow {
  const char* label;
  const char* pieces;
  int target;
  const char* expected;
  // The moves are one-step candidates, listed by increasing file (or rank) on the board for both
  // players, so WHITE's list is not the turned BLACK list in the same order.
  bool boardOrder = false;
  // Selects the simpleLineEnds mode, so occupied cells on a line become candidates instead of
  // stopping the walk.
  bool pastPieces = false;
};

void expectLineRows(const std::vector<LineRow>& rows) {
  for (const LineRow& row : rows) {
    const state::SimpleState position = test::positionFromPieces(row.pieces);
    const std::vector<Move> black = test::movesFromText(position, BLACK, row.expected);
    const NumEffectState blackState(position);
    EXPECT_EQ(test::movesToText(slideAttacks<BLACK>(blackState, square(row.target), row.pastPieces)),
              test::movesToText(black))
        << row.label << " (BLACK)";

    // WHITE's expectation is derived by flipping BLACK's moves, not written out.
    std::vector<Move> white = test::flipped(black);
    // std::sort is not stable, which is harmless because each boardOrder row has distinct
    // destinations.
    if (row.boardOrder)
      std::sort(white.begin(), white.end(), [](Move a, Move b) { return a.to().index() < b.to().index(); });
    const NumEffectState whiteState(test::flipped(position));
    // The target square is flipped along with the board.
    EXPECT_EQ(test::movesToText(slideAttacks<WHITE>(whiteState, test::flipped(square(row.target)), row.pastPieces)),
              test::movesToText(white))
        << row.label << " (WHITE)";
  }
}

// In the sixth-field row, the own gold on 85 gives no move while the pawn on 58 is taken, leaving
// only 8858.
TEST(RookMoveAttacks, CrossingSquaresAndPromotedSteps) {
  expectLineRows({
      {"rook on the target's rank", "K99 k11 R85", 55, ""},
      {"rook on the target's file", "K99 k11 R58", 55, ""},
      {"promoted rook one rank off: three steps in increasing file order", "K99 k11 +R84", 55, "8475 8485 8495", true},
      {"promoted rook one file off: three steps in increasing rank order", "K99 k11 +R68", 55, "6857 6858 6859", true},
      {"promoted rook two files and ranks off: A then B, plain", "K99 k11 +R88", 55, "8885 8858"},
      {"promoted rook diagonally next to the target", "K99 k11 +R64", 55, ""},
      {"rook from rank 4 onto rank 3: promoted only", "K99 k11 R84", 53, "8483+"},
      {"rook on rank 2: both crossings promoted", "K99 k11 R82", 56, "8286+ 8252+"},
      {"rook from rank 5 onto rank 4: plain only", "K99 k11 R85", 54, "8584"},
      {"rook one file beside the target: B only", "K99 k11 R68", 55, "6858"},
      {"crossing beyond the line end is not produced", "K99 k11 R88 p75", 55, "8858"},
      {"own piece on a crossing never, opponent piece taken", "K99 k11 R88 G85 p58", 55, "8858", false, true},
      {"rook pinned on a diagonal", "K99 k11 R88 b66", 43, ""},
      {"rook pinned on its rank keeps the crossing on that rank", "K98 k11 R88 r58", 65, "8868"},
  });
}

// The row with B95 fixes the order of the two crossings: the plain move to 77 comes before the
// promoting move to 73.
TEST(BishopMoveAttacks, CrossingSquaresAndPromotedSteps) {
  expectLineRows({
      {"bishop on the other square colour", "K99 k11 B76", 55, ""},
      {"bishop on a diagonal of the target", "K99 k11 B77", 55, ""},
      {"P1 only", "K99 k11 B79", 55, "7988"},
      {"P2 only, promoting into the zone", "K99 k11 B93", 55, "9382+"},
      {"P1 then P2", "K99 k11 B95", 55, "9577 9573+"},
      {"promoted bishop on the other colour, next to a diagonal: steps in increasing file order", "K99 k11 +B38", 55,
       "3828 3837", true},
      {"promoted bishop on the other colour: only the step at two squares or more", "K99 k11 +B76", 55, "7677"},
      {"promoted bishop on the other colour, not next to a diagonal", "K99 k11 +B85", 55, ""},
      {"bishop pinned on a file", "K99 k11 B93 l91", 55, ""},
  });
}

}  // namespace
}  // namespace zuk::move_generation

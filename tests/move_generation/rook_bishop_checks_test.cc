/*
 * Tests the generators that move a rook or bishop onto a line through the opponent king.
 * rookAndBishopChecks runs generateRookChecks, then the plain or promoted bishop pass for numbers
 * 36 and 37. Each row is checked for BLACK, then for WHITE on the flipped board with the expected
 * moves flipped. One test drives the rook pass alone through expectForBothPlayers. It checks that
 * a rook standing between the king and an own bishop yields nothing there.
 */
#include "move_generation/rook_bishop_checks.h"

#include "move_generation/generator_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zuk::move_generation {
namespace {

using state::NumEffectState;
using test::square;

// The rook pass, then the bishop pass as the check generator runs it.
template <Player P>
std::vector<Move> rookAndBishopChecks(const NumEffectState& s) {
  MoveVector moves;
  Move* out = moves.end();
  // The king of alt(P) is the one whose lines the moves aim at.
  const Position king = s.kingSquareOf(alt(P));
  generateRookChecks<P>(s, king, out);
  // Only numbers 36 and 37 are treated as bishops here.
  for (int number = 36; number <= 37; ++number) {
    // A bishop marked in pinMask(alt(P)), or one P does not have on the board, is skipped and adds
    // nothing to the list.
    if (s.pinMask(alt(P)).test(number) || !s.onBoardMask(P).test(number)) continue;
    const Piece bishop = s.pieceWord(number);
    // Only the exact type BISHOP takes the plain pass; any other type at these numbers goes to the
    // promoted pass.
    if (bishop.ptype() == BISHOP)
      generateBishopChecks<P>(s, king, out, bishop, number);
    else
      generatePromotedBishopChecks<P>(s, king, out, bishop, number);
  }
  moves.setEnd(out);
  return {moves.begin(), moves.end()};
}

struct RookBishopRow {
  const char* label;
  const char* pieces;
  const char* expected;
  // The one-step moves of a promoted piece onto a king line run in increasing file or rank for
  // both players, so on the flipped board WHITE lists them in the reverse order.
  bool boardOrder = false;
};

// BLACK's expectation is parsed once from the text, and WHITE's is derived from it.
void expectRookBishopChecks(const RookBishopRow& row) {
  const state::SimpleState black = test::positionFromPieces(row.pieces);
  const std::vector<Move> expected = test::movesFromText(black, BLACK, row.expected);
  EXPECT_EQ(test::movesToText(rookAndBishopChecks<BLACK>(NumEffectState(black))), test::movesToText(expected))
      << row.label << " (BLACK)";
  std::vector<Move> expectedWhite = test::flipped(expected);
  // The whole list is reversed, which is only right when every expected move is one of those
  // steps, as in the flagged rows.
  if (row.boardOrder) std::reverse(expectedWhite.begin(), expectedWhite.end());
  EXPECT_EQ(test::movesToText(rookAndBishopChecks<WHITE>(NumEffectState(test::flipped(black)))),
            test::movesToText(expectedWhite))
      << row.label << " (WHITE)";
}

// In the first row, the rook on 75 crosses the king's rank at 72, inside the zone, so only 7572+
// appears; it crosses the king's file at 55 unpromoted.
TEST(RookBishopChecks, RookMovesOntoTheKingLines) {
  const std::vector<RookBishopRow> rows = {
      {"crossings on the king's rank, then file; promoted only into the zone", "k52 R75 K99", "7572+ 7555"},
      {"rook on a file next to the king's: only the file crossing", "k52 R65 K99", "6555"},
      {"rook pinned along a diagonal: nothing", "k52 R75 K97 b64", ""},
      {"rook pinned along its file: only the rank crossing", "k52 R75 K79 r71", "7572+"},
      {"crossing beyond a piece on the king's rank: not listed", "k52 R85 p72 K99", "8555"},
      {"crossing on the line end holding a defender: captured", "k52 R85 s82 K99", "8582+ 8555"},
      {"promoted rook two files and two ranks away: long moves onto the crossings", "k52 +R74 K99", "7472 7454"},
      {"promoted rook on the next file: steps onto the king's file, increasing rank", "k52 +R64 K99", "6454 6455",
       true},
      {"promoted rook on the next rank: steps onto the king's rank, increasing file", "k52 +R83 K99", "8372 8382 8392",
       true},
      {"promoted rook next to the king: nothing", "k52 +R63 K99", ""},
  };
  for (const RookBishopRow& row : rows) expectRookBishopChecks(row);
}

// A rook standing alone between the king and an own bishop is moved by the bishop's line-blocker
// pass; the rook pass must leave it alone, or its crossings would be listed twice.
TEST(RookBishopChecks, DiscoveredCheckCandidateIsLeftToThePieceBehindIt) {
  // Adapts the rook pass to the callback shape expectForBothPlayers wants; both Position arguments
  // go unused, and store.cursor() supplies the output.
  const auto rookPass = []<Player P>(const NumEffectState& s, Position, Position, MoveStore& store) {
    generateRookChecks<P>(s, s.kingSquareOf(alt(P)), store.cursor());
  };
  // Alone, the rook on 74 reaches the king's rank at 72 (promoting) and the king's file at 54.
  test::expectForBothPlayers(test::positionFromPieces("k52 R74 K99"), Position(), Position(), "7472+ 7454", rookPass,
                             "free rook");
  // B96 stands on the diagonal 96-85-74-63-52, so the rook is between it and the king and the rook
  // pass yields nothing.
  test::expectForBothPlayers(test::positionFromPieces("k52 R74 B96 K99"), Position(), Position(), "", rookPass,
                             "rook in front of an own bishop");
}

// In the "two bishops" row, the bishop on 95 lists both its crossings before the bishop on 17; the
// crossing on 73 lies in the zone and so is promoted only.
TEST(RookBishopChecks, BishopMovesOntoTheKingDiagonals) {
  const std::vector<RookBishopRow> rows = {
      {"bishop on the other colour: nothing", "k52 B55 K99", ""},
      {"crossing next to the king: only the other crossing", "k52 B36 K99", "3625"},
      {"both crossings, promoted only into the zone", "k55 B95 K19", "9577 9573+"},
      {"promoted bishop on the king's colour: the same crossings unpromoted", "k55 +B95 K19", "9577 9573"},
      {"promoted bishop beside the king's UR-DL diagonal: steps onto it, increasing file", "k55 +B87 K19", "8777 8788",
       true},
      {"promoted bishop beside the king's UL-DR diagonal: steps onto it, increasing file", "k55 +B83 K19", "8373 8382",
       true},
      {"bishop pinned off the crossing: nothing", "k55 B95 K99 r91", ""},
      {"two bishops in piece order", "k55 B95 B17 K19", "9577 9573+ 1728"},
  };
  // Each row runs for both players through the shared helper.
  for (const RookBishopRow& row : rows) expectRookBishopChecks(row);
}

}  // namespace
}  // namespace zuk::move_generation

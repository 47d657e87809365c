/*
 * Checks the CSA record names: player signs, two-letter piece codes in both directions and
 * three-character board cells. Unknown input throws csa::CsaIOError, whose message carries the
 * rejected text.
 */
#include "core/csa_names.h"

#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zuk::record {
namespace {

TEST(CsaNamesTest, PlayerSigns) {
  EXPECT_EQ(csa::playerToStr(BLACK), "+");
  EXPECT_EQ(csa::playerToStr(WHITE), "-");
  EXPECT_EQ(csa::charToPlayer('+'), BLACK);
  EXPECT_EQ(csa::charToPlayer('-'), WHITE);
}

// Besides throwing, an unknown player character writes the line oops 42 to stderr.
TEST(CsaNamesTest, UnknownPlayerCharacterIsReportedAndThrown) {
  test::StderrCapture err;
  try {
    csa::charToPlayer('*');
    FAIL() << "no exception";
  } catch (const csa::CsaIOError& e) {
    EXPECT_STREQ(e.what(), "not a csa PlayerCharacter *");
  }
  EXPECT_EQ(err.text(), "oops 42\n");
}

TEST(CsaNamesTest, PtypeCodesBothWays) {
  // The codes are in Ptype value order, so the empty and edge kinds have codes too, and each code
  // reads back as its own type.
  const std::vector<std::string> codes = {"..", "XX", "TO", "NY", "NK", "NG", "UM", "RY",
                                          "OU", "KI", "FU", "KY", "KE", "GI", "KA", "HI"};
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) {
    SCOPED_TRACE(t);
    EXPECT_EQ(csa::ptypeToStr(static_cast<Ptype>(t)), codes[t]);
    EXPECT_EQ(csa::strToPtype(codes[t]), t);
    std::ostringstream os;
    csa::writePtype(os, static_cast<Ptype>(t));
    EXPECT_EQ(os.str(), codes[t]);
  }
}

TEST(CsaNamesTest, UnknownPtypeCodesAreRejectedWithTheText) {
  // Matching is exact: trailing blanks, lower case and wrong lengths all throw.
  for (const std::string text : {"FU ", "fu", "", "F", "FUU", "ou"}) {
    SCOPED_TRACE(text);
    try {
      csa::strToPtype(text);
      FAIL() << "no exception";
    } catch (const csa::CsaIOError& e) {
      EXPECT_EQ(std::string(e.what()), "unknown std::string in csa::strToPtype " + text);
    }
  }
}

TEST(CsaNamesTest, BoardCells) {
  // A cell is three characters: blanks for the edge, an asterisk for empty, otherwise owner sign
  // and code. The piece number and square are not shown, and writePiece returns the stream so
  // output can continue.
  const std::vector<std::pair<Piece, std::string>> cases = {
      {PIECE_EDGE, "   "},
      {PIECE_EMPTY, " * "},
      {Piece(BLACK, PAWN, 0, Position(7, 7)), "+FU"},
      {Piece(WHITE, PBISHOP, 36, Position(2, 2)), "-UM"},
      {Piece(WHITE, KING, 31, Position(5, 1)), "-OU"},
      {Piece(BLACK, ROOK, 38, Position()), "+HI"},
  };
  for (const auto& [piece, text] : cases) {
    EXPECT_EQ(csa::pieceToStr(piece), text) << piece;
    std::ostringstream os;
    csa::writePiece(os, piece) << "|";
    EXPECT_EQ(os.str(), text + "|");
  }
}

}  // namespace
}  // namespace zuk::record

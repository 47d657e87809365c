/*
 * Checks the CSA move text conversions in both directions. Moves are written as seven-character
 * words or "%" words, and squares map between two-digit text and board array indices. Reading move
 * text needs a SimpleState, which supplies the captured piece and, for "%PASS", the side to move.
 * Each reader error is checked by its exact CsaIOError message, and text too short for its fields
 * is checked to throw std::out_of_range instead.
 */
#include "record/csa.h"

#include "state/simple_state.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zuk::record {
namespace {

using state::SimpleState;

// Runs strToMove with stderr captured and returns the CsaIOError message, or "(no error)" if the
// text was accepted; any other exception type passes through to the caller.
std::string csaErrorOf(const std::string& text, const SimpleState& s) {
  test::StderrCapture err;
  try {
    csa::strToMove(text, s);
  } catch (const csa::CsaIOError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(CsaMoveTextTest, MoveTextOfWords) {
  // MOVE_INVALID and the direct moves 1 and 511 all print as "%TORYO", and a pass prints "%PASS"
  // for either side, so these words cannot be read back to the same move without a position.
  const std::vector<std::pair<Move, std::string>> cases = {
      {Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK), "+7776FU"},
      {Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE), "-3334FU"},
      {Move(Position(5, 5), BISHOP, BLACK), "+0055KA"},
      {Move(Position(8, 8), Position(2, 2), PBISHOP, BISHOP, true, BLACK), "+8822UM"},
      {Move(Position(1, 1), Position(9, 9), PROOK, ROOK, false, WHITE), "-1199RY"},
      {MOVE_DECLARE_WIN, "%KACHI"},
      {MOVE_INVALID, "%TORYO"},
      {Move::makeDirect(1), "%TORYO"},
      {Move::makeDirect(511), "%TORYO"},
      {Move::makePass(BLACK), "%PASS"},
      {Move::makePass(WHITE), "%PASS"},
  };
  for (const auto& [move, text] : cases) {
    SCOPED_TRACE(text);
    // The string writer and the stream writer must give the same text for every case.
    EXPECT_EQ(csa::moveToStr(move), text);
    std::ostringstream os;
    csa::writeMove(os, move);
    EXPECT_EQ(os.str(), text);
  }
  // The caller's buffer is cut or padded to seven characters before it is written.
  std::string buffer = "0123456789";
  // A ten-character buffer is cut to "+7776FU" and a two-character one is grown to hold "%TORYO";
  // the returned text equals the buffer's new contents.
  EXPECT_EQ(csa::fillMoveText(cases[0].first, buffer), "+7776FU");
  EXPECT_EQ(buffer, "+7776FU");
  buffer = "ab";
  EXPECT_EQ(csa::fillMoveText(MOVE_INVALID, buffer), "%TORYO");
}

TEST(CsaMoveTextTest, AnnotatedMoveText) {
  // Captures add "x" and the captured piece's code, and a promotion adds a trailing "+"; a drop,
  // which captures nothing, gets no annotation.
  EXPECT_EQ(csa::annotatedMoveToStr(Move(Position(8, 8), Position(2, 2), PBISHOP, BISHOP, true, BLACK)), "+8822UMxKA+");
  EXPECT_EQ(csa::annotatedMoveToStr(Move(Position(8, 8), Position(2, 2), BISHOP, BISHOP, false, BLACK)), "+8822KAxKA");
  EXPECT_EQ(csa::annotatedMoveToStr(Move(Position(5, 5), BISHOP, BLACK)), "+0055KA");
  EXPECT_EQ(csa::annotatedMoveToStr(MOVE_INVALID), "%TORYO");
}

TEST(CsaMoveTextTest, SquareText) {
  // For any other digit pair xy the index is 16*x + y + 1, so "77" gives 112 + 7 + 1 = 120; "00",
  // the text drops use for their source square, maps to 0.
  const std::vector<std::pair<std::string, int>> cases = {{"00", 0}, {"19", 26}, {"11", 18}, {"77", 120}, {"99", 154}};
  for (const auto& [text, index] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(csa::strToPosition(text).index(), index);
    EXPECT_EQ(csa::positionToStr(Position::makeDirect(index)), text);
    std::ostringstream os;
    csa::writePosition(os, Position::makeDirect(index));
    EXPECT_EQ(os.str(), text);
  }
  // Digit pairs outside the board still name a cell of the board array; other characters do not.
  EXPECT_EQ(csa::strToPosition("10").index(), 17);
  EXPECT_EQ(csa::strToPosition("90").index(), 145);
  EXPECT_THROW(csa::strToPosition("7g"), csa::CsaIOError);
  EXPECT_THROW(csa::strToPosition("-1"), csa::CsaIOError);
  // A one-character square fails on reading its second character, before any CsaIOError check is
  // reached.
  EXPECT_THROW(csa::strToPosition("7"), std::out_of_range);
}

TEST(CsaMoveTextTest, FillHelpersWriteAtTheOffset) {
  std::string buffer = "+....FU";
  // Each helper writes into the buffer in place at the given offset and returns it, so the second
  // call sees "77" from the first.
  EXPECT_EQ(csa::fillPositionText(Position(7, 7), buffer, 1), "+77..FU");
  EXPECT_EQ(csa::fillPositionText(Position(), buffer, 3), "+7700FU");
  EXPECT_EQ(csa::fillPtypeText(PROOK, buffer, 5), "+7700RY");
}

TEST(CsaMoveTextTest, StrToMoveReadsTheTextAgainstThePosition) {
  const SimpleState initial(state::HIRATE);
  // The captured type PTYPE_EMPTY is not in the text; it comes from the empty square 76 in the
  // position.
  EXPECT_EQ(csa::strToMove("+7776FU", initial), Move(Position(7, 7), Position(7, 6), PAWN, PTYPE_EMPTY, false, BLACK));
  // Only the first seven characters are read, so trailing text is ignored.
  EXPECT_EQ(csa::strToMove("+7776FUanything", initial), csa::strToMove("+7776FU", initial));
  // A promoted code marks a promotion; whether it may be played is the validity check's business.
  const Move promoted = csa::strToMove("+7776TO", initial);
  EXPECT_TRUE(promoted.isPromotion());
  EXPECT_EQ(promoted.ptype(), PPAWN);
  EXPECT_FALSE(initial.isValidMove(promoted, false));
  // In the standard opening, square 22 holds WHITE's bishop, so the rook move records BISHOP as
  // captured.
  EXPECT_EQ(csa::strToMove("+2822HI", initial).capturePtype(), BISHOP);
  EXPECT_EQ(csa::strToMove("%KACHI", initial), MOVE_DECLARE_WIN);
  EXPECT_EQ(csa::strToMove("%TORYO", initial), MOVE_INVALID);
  // "%PASS" takes its side from the position's turn, shown by the WHITE case that follows.
  EXPECT_EQ(csa::strToMove("%PASS", initial), Move::makePass(BLACK));
  SimpleState whiteToMove = initial;
  whiteToMove.setTurn(WHITE);
  EXPECT_EQ(csa::strToMove("%PASS", whiteToMove), Move::makePass(WHITE));
}

TEST(CsaMoveTextTest, StrToMoveRejectsMalformedText) {
  const SimpleState initial(state::HIRATE);
  // The messages quote the whole move text for promotion and square errors, but only the failing
  // part for piece-code, player-character and square-character errors.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"+7776KA", "bad promotion in csa::strToMove +7776KA"},
      {"+5554FU", "bad promotion in csa::strToMove +5554FU"},
      {"+0055TO", "drop with promote ?! in csa::strToMove +0055TO"},
      {"+0055..", "drop with promote ?! in csa::strToMove +0055.."},
      {"+7776F", "unknown std::string in csa::strToPtype F"},
      {"+7776", "unknown std::string in csa::strToPtype "},
      {"+7776fu", "unknown std::string in csa::strToPtype fu"},
      {"*7776FU", "not a csa PlayerCharacter *"},
      {"%toryo", "not a csa PlayerCharacter %"},
      // Squares off the board, which would otherwise reach outside the board or its border.
      {"+7A76FU", "not a square in csa::strToPosition 7A"},
      {"+77\xff"
       "6FU",
       "not a square in csa::strToPosition \xff"
       "6"},
      {"+7770FU", "square off the board in csa::strToMove +7770FU"},
      {"+1076FU", "square off the board in csa::strToMove +1076FU"},
      {"+0000FU", "square off the board in csa::strToMove +0000FU"},
      {"+7700FU", "square off the board in csa::strToMove +7700FU"},
      {"+0050FU", "square off the board in csa::strToMove +0050FU"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(csaErrorOf(text, initial), message);
  }
  // These texts are too short to hold a piece code, so they throw std::out_of_range, which
  // csaErrorOf does not catch; "+7776" is long enough and gets an empty code instead.
  for (const std::string shortText : {"", "+", "+7", "+777"}) {
    SCOPED_TRACE(shortText);
    EXPECT_THROW(csa::strToMove(shortText, initial), std::out_of_range);
  }
}

}  // namespace
}  // namespace zuk::record

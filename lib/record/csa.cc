/*
 * Converts between CSA text and the engine's squares, piece types and moves; reading a move needs
 * the position, which supplies the captured piece and whether the move promotes.
 */
#include "record/csa.h"

#include "state/simple_state.h"

#include <cstdint>
#include <iostream>

namespace zuk::record::csa {

Position strToPosition(const std::string& text) {
  // at() throws std::out_of_range on text shorter than two characters.
  const char file = text.at(0), rank = text.at(1);
  // Digits alone keep the square inside the 256-cell board; anything else could point outside.
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (!isDigit(file) || !isDigit(rank)) throw CsaIOError("not a square in csa::strToPosition " + text);
  if (file == '0' && rank == '0') return Position::STAND();
  // The board index is file times 16 plus rank plus 1: "77" gives 7 * 16 + 7 + 1 = 120.
  return Position::makeDirect((file - '0') * 16 + (rank - '0') + 1);
}

std::string positionToStr(Position square) {
  std::string text = "00";
  fillPositionText(square, text, 0);
  return text;
}

std::ostream& writePosition(std::ostream& os, Position square) { return os << positionToStr(square); }

std::string fillPositionText(Position square, std::string& buffer, int offset) {
  // The rank formula would give "0/" for square 0, which the format writes "00".
  if (square.isPieceStand()) {
    buffer[offset] = buffer[offset + 1] = '0';
  } else {
    // Inverse of strToPosition: 120 gives file 120 / 16 = 7 and rank 120 % 16 - 1 = 7.
    buffer[offset] = static_cast<char>('0' + square.index() / 16);
    buffer[offset + 1] = static_cast<char>('0' + square.index() % 16 - 1);
  }
  // Returns a copy of the filled buffer, and the caller's buffer is changed in place as well.
  return buffer;
}

std::string fillPtypeText(Ptype t, std::string& buffer, int offset) {
  const std::string& code = ptypeToStr(t);
  buffer[offset] = code[0];
  buffer[offset + 1] = code[1];
  return buffer;
}

std::string fillMoveText(Move move, std::string& buffer) {
  // Seven characters for the sign, two squares and the type; the special moves replace the buffer
  // whole.
  buffer.resize(7, '\0');
  const std::uint32_t word = move.uintValue();
  if (move == MOVE_DECLARE_WIN) {
    buffer = "%KACHI";
  } else if (word >= 1 && word <= 511) {
    buffer = "%TORYO";
  } else if ((word & 0xffff) != 0) {
    // The top four bits of the word choose the sign: zero writes '+', anything else '-'.
    buffer[0] = (word >> 28) == 0 ? '+' : '-';
    fillPositionText(move.from(), buffer, 1);
    fillPositionText(move.to(), buffer, 3);
    fillPtypeText(move.ptype(), buffer, 5);
  } else {
    buffer = "%PASS";
  }
  return buffer;
}

std::string moveToStr(Move move) {
  std::string buffer = "+7776FU";
  return fillMoveText(move, buffer);
}

std::ostream& writeMove(std::ostream& os, Move move) { return os << moveToStr(move); }

std::string annotatedMoveToStr(Move move) {
  std::string text = moveToStr(move);
  // A destination on the stand gets no capture or promotion suffix.
  if (move.to().isPieceStand()) return text;
  if (move.isCapture()) text += "x" + ptypeToStr(move.capturePtype());
  if (move.isPromotion()) text += "+";
  return text;
}

Move strToMove(const std::string& text, const state::SimpleState& state) {
  if (text == "%KACHI") return MOVE_DECLARE_WIN;
  if (text == "%TORYO") return MOVE_INVALID;
  if (text == "%PASS") return Move::makePass(state.turn());

  const Player player = charToPlayer(text.at(0));
  const Position from = strToPosition(text.substr(1, 2));
  const Position to = strToPosition(text.substr(3, 2));
  const Ptype ptype = strToPtype(text.substr(5, 2));
  // Digit pairs such as "10" or "90" name border cells; no move starts or ends there.
  if (!to.isOnBoard() || !(from.isPieceStand() || from.isOnBoard()))
    throw CsaIOError("square off the board in csa::strToMove " + text);

  if (from.isPieceStand()) {
    // Drops take the type as written, and a type below PTYPE_BASIC_MIN is refused.
    if (ptype < PTYPE_BASIC_MIN) throw CsaIOError("drop with promote ?! in csa::strToMove " + text);
    return Move(to, ptype, player);
  }
  const Ptype before = state.boardWord(from).ptype();
  // The written type is the type after the move, so it must equal the piece on the source square
  // or be its promotion; a difference marks the move as promoting.
  if (before != ptype && before != unpromote(ptype)) throw CsaIOError("bad promotion in csa::strToMove " + text);
  const Ptype captured = state.boardWord(to).ptype();
  return Move(from, to, ptype, captured, before != ptype, player);
}

}  // namespace zuk::record::csa

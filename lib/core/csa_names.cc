/*
 * Converts between CSA text and players, piece types and pieces, keeping the type codes as strings
 * built once so that lookups hand out references.
 */
#include "core/csa_names.h"

#include <array>
#include <iostream>

namespace zuk::record::csa {
namespace {

const std::array<std::string, PTYPE_SIZE>& ptypeCodes() {
  // Built on first call and shared afterwards, so references into it stay valid.
  static const std::array<std::string, PTYPE_SIZE> codes = [] {
    std::array<std::string, PTYPE_SIZE> texts;
    for (int t = 0; t < PTYPE_SIZE; ++t) texts[t] = PTYPE_CSA_CODES[t];
    return texts;
  }();
  return codes;
}

}  // namespace

const std::string& playerToStr(Player p) {
  static const std::string black = "+", white = "-";
  return p == BLACK ? black : white;
}

Player charToPlayer(char c) {
  if (c == '+') return BLACK;
  if (c == '-') return WHITE;
  // Written as a number so that an unprintable byte still shows.
  std::cerr << "oops " << static_cast<int>(c) << "\n";
  throw CsaIOError(std::string("not a csa PlayerCharacter ") + c);
}

// t & 15 keeps the low four bits, so the index stays inside the sixteen codes.
const std::string& ptypeToStr(Ptype t) { return ptypeCodes()[t & 15]; }

Ptype strToPtype(const std::string& text) {
  const auto& codes = ptypeCodes();
  // Codes outside PTYPE_MIN..PTYPE_MAX are refused like unknown text.
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t)
    if (codes[t] == text) return static_cast<Ptype>(t);
  throw CsaIOError("unknown std::string in csa::strToPtype " + text);
}

std::ostream& writePtype(std::ostream& os, Ptype t) { return os << ptypeToStr(t); }

std::string pieceToStr(Piece p) {
  // Bit 14 marks the border word and bit 15 the empty word; real pieces have neither.
  if (p.isEdge()) return "   ";
  if (p.isEmptyCell()) return " * ";
  return playerToStr(p.owner()) + ptypeToStr(p.ptype());
}

std::ostream& writePiece(std::ostream& os, Piece p) { return os << pieceToStr(p); }

}  // namespace zuk::record::csa

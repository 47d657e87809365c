/*
 * Prints a Piece word. The empty and edge cells are printed by name, any other special word as
 * unknown, and a real piece with its owner, type, number and square.
 */
#include "core/piece.h"

#include <ostream>

namespace zuk {

std::ostream& Piece::print(std::ostream& os) const {
  if (isSpecial()) {
    if (*this == PIECE_EMPTY) return os << "PIECE_EMPTY";
    if (*this == PIECE_EDGE) return os << "PIECE_EDGE";
    return os << "unkown piece?!";
  }
  os << "Piece(";
  printPlayer(os, owner());
  os << "," << ptypeName(ptype()) << ",num=" << number() << ",";
  return square().print(os) << ")";
}

std::ostream& operator<<(std::ostream& os, Piece p) { return p.print(os); }

}  // namespace zuk

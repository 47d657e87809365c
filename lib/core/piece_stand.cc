/*
 * Checks and prints PieceStand words. The addition and subtraction checks share one helper, which
 * compares the result's guard bits with those of the first operand and writes the operation to
 * std::cerr when they differ.
 */
#include "core/piece_stand.h"

#include <iostream>

namespace zuk {
namespace {

bool checkGuards(PieceStand result, PieceStand a, PieceStand b, const char* op) {
  // A count that leaves its field carries into or borrows from its guard bit. A 2-bit rook count
  // of 3 plus 1, for example, sets guard bit 2.
  if ((result.getFlags() & PieceStand::guardMask) == (a.getFlags() & PieceStand::guardMask)) return true;
  a.print(std::cerr) << op;
  b.print(std::cerr) << " = ";
  result.print(std::cerr) << "\n";
  return false;
}

}  // namespace

bool PieceStand::checkAddition(PieceStand sum, PieceStand a, PieceStand b) { return checkGuards(sum, a, b, " + "); }

bool PieceStand::checkSubtraction(PieceStand difference, PieceStand a, PieceStand b) {
  return checkGuards(difference, a, b, " - ");
}

std::ostream& PieceStand::print(std::ostream& os) const {
  os << "(stand";
  for (Ptype t : order) os << " " << get(t);
  return os << ")";
}

std::ostream& operator<<(std::ostream& os, PieceStand s) { return s.print(os); }

}  // namespace zuk

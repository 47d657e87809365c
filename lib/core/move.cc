/*
 * Writes a Move as text. print checks the special words first (declare-win, small words such as
 * MOVE_INVALID, pass), then words isValid rejects, then drops and board moves; operator<< forwards
 * to print.
 */
#include "core/move.h"

#include <ostream>

namespace zuk {
namespace {

// Dumps every decoded field raw, since a rejected word may hold any bits.
std::ostream& printInvalid(std::ostream& os, Move m) {
  os << "InvalidMove ";
  m.from().print(os) << " ";
  m.to().print(os) << " ";
  printPtypeO(os, m.ptypeO()) << " ";
  printPtypeO(os, m.oldPtypeO()) << " ";
  return os << m.promoteMask() << " " << ptypeName(m.capturePtype()) << "\n";
}

}  // namespace

std::ostream& Move::print(std::ostream& os) const {
  if (move_ == DECLARE_WIN_VALUE) return os << "MOVE_DECLARE_WIN";
  // MOVE_INVALID is 256, so it prints here and not as a malformed word.
  if (move_ >= 1 && move_ <= 511) return os << "MOVE_INVALID";
  // A pass has destination 0 and would fail isValid, so it is tested first.
  if (isPass()) return os << "MOVE_PASS";
  if (!isValid()) return printInvalid(os, *this);
  if (isDrop()) {
    os << "Drop(";
    printPlayer(os, player()) << "," << ptypeName(ptype()) << ",";
    return to().print(os) << ")";
  }
  os << "Move(";
  printPlayer(os, player()) << "," << ptypeName(ptype()) << ",";
  from().print(os) << "->";
  to().print(os);
  if (isPromotion()) os << ",promote";
  if (isCapture()) os << ",capture=" << ptypeName(capturePtype());
  return os << ")";
}

std::ostream& operator<<(std::ostream& os, Move m) { return m.print(os); }

}  // namespace zuk

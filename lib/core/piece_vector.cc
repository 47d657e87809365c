/*
 * Sorts and prints piece lists. The sort puts pieces with the largest absolute capture value first
 * and may reorder pieces of equal value.
 */
#include "core/piece_vector.h"

#include "core/ptype_eval_table.h"

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace zuk {

void PieceVector::sortByValue() {
  std::sort(begin(), end(), [](Piece a, Piece b) {
    // std::abs makes the order ignore the value's sign, so both owners' pieces rank alike.
    return std::abs(PtypeEvalTable::captureValue(a.ptypeO())) > std::abs(PtypeEvalTable::captureValue(b.ptypeO()));
  });
}

std::ostream& PieceVector::print(std::ostream& os) const {
  os << "PieceVector";
  for (const Piece& p : *this) p.print(os << " ");
  return os << std::endl;
}

std::ostream& operator<<(std::ostream& os, const PieceVector& v) { return v.print(os); }

}  // namespace zuk

#include "core/piece_vector.h"

#include <ostream>

namespace zuk {

std::ostream& PieceVector::print(std::ostream& os) const {
  os << "PieceVector";
  for (const Piece& p : *this) p.print(os << " ");
  return os << std::endl;
}

std::ostream& operator<<(std::ostream& os, const PieceVector& v) { return v.print(os); }

}  // namespace zuk

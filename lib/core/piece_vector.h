#ifndef ZUK_CORE_PIECE_VECTOR_H
#define ZUK_CORE_PIECE_VECTOR_H

#include "core/fixed_vector.h"
#include "core/piece.h"

#include <iosfwd>

namespace zuk {

// A list of piece words with room for all forty pieces (attackers of a square, threatened pieces).
class PieceVector : public FixedVector<Piece, Piece::SIZE> {
 public:
  // Most valuable piece first, by the capture value of the piece-value table (the same for both
  // owners).
  void sortByValue();

  // "PieceVector" then " " and each Piece::print form, a newline, and a flush.
  std::ostream& print(std::ostream& os) const;
};

std::ostream& operator<<(std::ostream& os, const PieceVector& v);

}  // namespace zuk

#endif

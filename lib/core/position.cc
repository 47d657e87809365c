/*
 * Text output for offsets, squares and pawn-file masks, and the file component of the step and
 * knight offsets.
 */
#include "core/position.h"

#include <iostream>

namespace zuk {

// With dy in -2..2, offsets 14..18 decode to dx 1: 17 is (1, 1), 14 is (1, -2).
int Offset::dx() const {
  switch (offset_) {
    case 1:
    case -1: return 0;
    case 14:
    case 15:
    case 16:
    case 17:
    case 18: return 1;
    case -18:
    case -17:
    case -16:
    case -15:
    case -14: return -1;
    // Any other value is reported as offset plus 256, beside 256, and gives no horizontal step.
    default: std::cerr << static_cast<unsigned>(offset_ + 256) << " " << 256u << "\n"; return 0;
  }
}

std::ostream& Offset::print(std::ostream& os) const { return os << "offset(" << offset_ << ")"; }

std::ostream& printOffset(std::ostream& os, Offset o) { return o.print(os); }

std::ostream& operator<<(std::ostream& os, Offset o) { return o.print(os); }

std::ostream& Position::print(std::ostream& os) const {
  if (isPieceStand()) return os << "OFF";
  return os << "Position(" << x() << y() << ")";
}

std::ostream& operator<<(std::ostream& os, Position p) { return p.print(os); }

std::ostream& printFileBits(std::ostream& os, int bits) {
  // Bit 0 is skipped; bits 1..9 stand for files 1..9.
  for (int x = 1; x <= 9; ++x) os << (((bits >> x) & 1) ? '1' : '0');
  return os;
}

}  // namespace zuk

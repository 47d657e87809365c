/*
 * Prints a PieceMask twice: as its two 32-bit words in zero-filled hex, then as all 64 bits. The
 * stream's fill character is restored afterwards.
 */
#include "core/piece_mask.h"

#include <iomanip>
#include <ostream>

namespace zuk {

std::ostream& printPieceMask(std::ostream& os, PieceMask mask) {
  const char oldFill = os.fill('0');
  os << "(" << std::hex << std::setw(4) << mask.getWord(1) << std::setw(8) << mask.getWord(0) << ")" << std::dec;
  os.fill(oldFill);
  const uint64_t bits = mask.toU64();
  for (int i = 63; i >= 0; --i) os << (((bits >> i) & 1) ? '1' : '0');
  return os;
}

std::ostream& operator<<(std::ostream& os, PieceMask mask) { return printPieceMask(os, mask); }

}  // namespace zuk

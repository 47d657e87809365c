#include "checkmate/path_encoding.h"

#include "core/random.h"

#include <ostream>
#include <vector>

namespace zuk::checkmate {

// Rows in increasing order, squares within a row, piece types within a square; two draws per
// code, the first the high half, the second (bit 0 cleared) the low half.
void PathEncodingTable::init() {
  constexpr std::size_t CODES_PER_ROW = SQUARES * PTYPES;
  std::vector<std::uint32_t> draws(2 * CODES_PER_ROW);
  for (int row = 0; row < ROWS; ++row) {
    drawWithFixedSeed(draws.data(), draws.size());
    std::uint64_t* codes = &codes_[row][0][0];
    for (std::size_t i = 0; i < CODES_PER_ROW; ++i)
      codes[i] = (static_cast<std::uint64_t>(draws[2 * i]) << 32) | (draws[2 * i + 1] & ~1u);
  }
}

std::ostream& printPathEncoding(std::ostream& os, const PathEncoding& path) {
  os << std::hex << path.code() << std::dec << ' ' << path.depth();
  return os;
}

std::ostream& operator<<(std::ostream& os, const PathEncoding& path) { return printPathEncoding(os, path); }

}  // namespace zuk::checkmate

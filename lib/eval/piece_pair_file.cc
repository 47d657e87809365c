/*
 * Writes the pair matrix by asking the given function for every (square, kind) pair, placing each
 * byte at its file offset in one buffer, and writing that buffer in one call.
 */
#include "eval/piece_pair_file.h"

#include <ostream>
#include <vector>

namespace zuk::eval {

void writePiecePairFile(std::ostream& os, const PiecePairByte& value) {
  std::vector<char> bytes(PIECE_PAIR_FILE_BYTES);
  for (int s1 = 0; s1 < PIECE_PAIR_SQUARES; ++s1)
    for (int k1 = 0; k1 < PIECE_PAIR_KINDS; ++k1)
      for (int s2 = 0; s2 < PIECE_PAIR_SQUARES; ++s2)
        for (int k2 = 0; k2 < PIECE_PAIR_KINDS; ++k2)
          bytes[piecePairFileOffset(s1, k1, s2, k2)] = static_cast<char>(value(s1, k1, s2, k2));
  os.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace zuk::eval

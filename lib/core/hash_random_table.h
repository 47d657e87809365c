#ifndef ZUK_CORE_HASH_RANDOM_TABLE_H
#define ZUK_CORE_HASH_RANDOM_TABLE_H

#include "core/global_tables.h"
#include "core/position.h"
#include "core/ptype.h"

#include <cstdint>

namespace zuk {

// One summand of a position key, laid out like the key itself: words 0-3 are board code
// (bit 0 of word 0 is always clear, so sums never disturb the side-to-move bit), word 4 is
// a contribution to BLACK's hand word.
struct HashRandomEntry {
  std::uint32_t words[5];
};

// The Zobrist summands of every (square, piece type with owner) pair. Square 0 stands for
// the hand: its entries carry no board code, only one unit of a BLACK basic type's hand
// field, so adding and subtracting entries keeps word 4 equal to BLACK's hand exactly.
// Filled once at start-up from the fixed-seed generator, so every run (and every process
// that shares a stored key) sees the same table; read without locks afterwards.
class HashRandomTable {
 public:
  static constexpr int SQUARE_COUNT = 256;
  static constexpr int PTYPEO_COUNT = 32;

  // square: 0 (the hand) or any cell value up to 255.
  static const HashRandomEntry& entry(Position square, PtypeO v) { return entries_[square.index()][ptypeOIndex(v)]; }
  // The same by raw values: square 0..255, ptypeO -16..15.
  static const HashRandomEntry& entry(int square, int ptypeO) { return entries_[square][ptypeO + 16]; }

 private:
  friend void setUpGlobalTables();
  // Draws 32 * 255 * 4 numbers from randomWithFixedSeed, slot by slot, square by square.
  static void init();

  static HashRandomEntry entries_[SQUARE_COUNT][PTYPEO_COUNT];
};

}  // namespace zuk

#endif

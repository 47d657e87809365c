#include "core/hash_random_table.h"

#include "core/piece_stand.h"
#include "core/pool_allocator_check.h"
#include "core/random.h"

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

void HashRandomTable::init() {
  for (auto& row : entries_)
    for (HashRandomEntry& e : row) e = HashRandomEntry{};

  for (int slot = 0; slot < PTYPEO_COUNT; ++slot) {
    const PtypeO ptypeO = static_cast<PtypeO>(slot + PTYPEO_MIN);
    // In the hand only BLACK's basic types leave a trace: one unit of their count field, so a
    // key's word 4 is BLACK's hand itself. WHITE's hand follows from the board and BLACK's hand.
    if (getOwner(ptypeO) == BLACK && isBasic(getPtype(ptypeO)))
      entries_[0][slot].words[4] = 1u << PieceStand::shift[getPtype(ptypeO)];
    // Every cell value gets code, board or not, for all 32 kinds: the draw order (slot outer,
    // square inner, four words each) is what makes the table the same in every run.
    for (int square = 1; square < SQUARE_COUNT; ++square) {
      HashRandomEntry& e = entries_[square][slot];
      e.words[0] = randomWithFixedSeed() & ~1u;  // bit 0 of word 0 is the side to move
      e.words[1] = randomWithFixedSeed();
      e.words[2] = randomWithFixedSeed();
      e.words[3] = randomWithFixedSeed();
    }
  }
}

}  // namespace zuk

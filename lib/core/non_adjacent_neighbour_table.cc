/*
 * Fills the static tables of NonAdjacentNeighbourTable in init: the offsets of the eight
 * neighbours, for each neighbour the others a king standing on it cannot reach, and for every
 * 8-bit set of neighbours the merged lists.
 */
#include "core/non_adjacent_neighbour_table.h"

#include "core/pool_allocator_check.h"
#include "core/ptype_table.h"

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

namespace {

struct Delta {
  int dx;
  int dy;
};

constexpr Delta NEIGHBOURS[8] = {{1, 1}, {1, 0}, {1, -1}, {0, 1}, {0, -1}, {-1, 1}, {-1, 0}, {-1, -1}};

}  // namespace

void NonAdjacentNeighbourTable::init() {
  // In the dx * 16 + dy form, (1, 1) gives 17 and (-1, 0) gives -16.
  for (int j = 0; j < 8; ++j) neighbourOffsets_[j] = 16 * NEIGHBOURS[j].dx + NEIGHBOURS[j].dy;

  const PtypeO king = newPtypeO(BLACK, KING);
  for (int i = 0; i < 8; ++i) {
    neighbourLists_[i].clear();
    for (int j = 0; j < 8; ++j) {
      if (j == i) continue;
      // The step from neighbour i to neighbour j. For i = (1, 1) and j = (-1, -1) it is (-2, -2),
      // which no king reaches, so j joins i's list.
      const int dx = NEIGHBOURS[j].dx - NEIGHBOURS[i].dx;
      const int dy = NEIGHBOURS[j].dy - NEIGHBOURS[i].dy;
      if (!PtypeTable::effect(king, dx, dy).hasEffect()) neighbourLists_[i].pushBack(j);
    }
  }

  // Pattern 0b101 merges the lists of neighbours 0 and 2, keeping each index once.
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    IndexList& list = patternLists_[pattern];
    list.clear();
    for (int i = 0; i < 8; ++i) {
      if ((pattern & (1u << i)) == 0) continue;
      for (int j : neighbourLists_[i])
        if (!list.isMember(j)) list.pushBack(j);
    }
  }
}

}  // namespace zuk

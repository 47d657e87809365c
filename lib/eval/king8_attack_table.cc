#include "eval/king8_attack_table.h"

#include "core/board_table.h"
#include "core/pool_allocator_check.h"
#include "core/ptype_table.h"

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

void King8AttackTable::init() {
  for (auto& row : entries_)
    for (Entry& e : row) e = Entry{0, 0};
  fill(BLACK);
  fill(WHITE);
}

// Directions are taken in their numeric order, so within one kind a later sliding direction
// overwrites the entries of squares on its own line but only fills still-empty entries beside
// it.
void King8AttackTable::fill(Player p) {
  for (int t = PPAWN; t <= ROOK; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    Entry* row = entries_[ptypeOIndex(newPtypeO(p, ptype))];
    for (int d = DIRECTION_MIN; d <= DIRECTION_MAX; ++d) {
      const Direction direction = static_cast<Direction>(d);
      if (!PtypeTable::hasMove(ptype, direction)) continue;
      const Offset step = DirectionOffsetTable::offset(p, direction);
      const int dx = step.dx();
      const int dy = step.dy();
      for (int a = -1; a <= 1; ++a)
        for (int b = -1; b <= 1; ++b) row[Offset32(dx + a, dy + b).index()].attacksNeighbourhood = 1;
      if (!isLong(direction)) continue;
      // King on the line itself: the square before it is where the line enters its block.
      for (int n = 2; n <= 8; ++n) row[Offset32(n * dx, n * dy).index()].lineOffset = (step * (n - 1)).intValue();
      // King beside the line: the first square of the line within its block.
      for (int l = 1; l <= 8; ++l) {
        for (int a = -1; a <= 1; ++a) {
          for (int b = -1; b <= 1; ++b) {
            if (!Offset32::inRange(l * dx + a, l * dy + b)) continue;
            Entry& e = row[Offset32(l * dx + a, l * dy + b).index()];
            if (e.lineOffset == 0) e.lineOffset = (step * l).intValue();
          }
        }
      }
    }
  }
}

}  // namespace zuk

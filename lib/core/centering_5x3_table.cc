#include "core/centering_5x3_table.h"

#include "core/pool_allocator_check.h"

#include <algorithm>

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

void Centering5x3Table::init() {
  std::fill(std::begin(centres_), std::end(centres_), 0);
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y)
      centres_[Position(x, y).index()] = Position(std::clamp(x, 3, 7), std::clamp(y, 2, 8)).index();
}

}  // namespace zuk

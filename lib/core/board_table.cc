#include "core/board_table.h"

#include "core/pool_allocator_check.h"

#include <algorithm>

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

void DirectionOffsetTable::init() {
  for (int d = DIRECTION_MIN; d <= DIRECTION_MAX; ++d) {
    const BoardStep step = blackStep(static_cast<Direction>(d));
    offsets_[d] = step.dx * 16 + step.dy;
  }
}

void PieceNumberPtypeTable::init() {
  struct Range {
    int first;
    int limit;
    Ptype ptype;
  };
  constexpr Range ranges[] = {{0, 18, PAWN},   {18, 22, KNIGHT}, {22, 26, SILVER}, {26, 30, GOLD},
                              {30, 32, KING},  {32, 36, LANCE},  {36, 38, BISHOP}, {38, 40, ROOK}};
  for (const Range& range : ranges)
    for (int n = range.first; n < range.limit; ++n) ptypes_[n] = range.ptype;
}

void BoardTable::init() {
  std::fill(std::begin(longDirections_), std::end(longDirections_), 0);
  std::fill(std::begin(unitSteps_), std::end(unitSteps_), 0);
  std::fill(std::begin(shortDirections_), std::end(shortDirections_), NO_DIRECTION);
  std::fill(std::begin(shortOffsets_), std::end(shortOffsets_), 0);
  std::fill(std::begin(shortOffsetsNotKnight_), std::end(shortOffsetsNotKnight_), 0);

  for (int d = UL; d <= DR; ++d) {
    const BoardStep step = blackStep(static_cast<Direction>(d));
    const int unit = step.dx * 16 + step.dy;
    for (int k = 1; k <= 8; ++k) {
      const int offset32Index = Offset32(k * step.dx, k * step.dy).index();
      const int offsetIndex = k * unit - OFFSET_MIN;
      longDirections_[offset32Index] = shortToLong(static_cast<Direction>(d));
      unitSteps_[offsetIndex] = static_cast<std::int8_t>(unit);
      shortDirections_[offsetIndex] = static_cast<std::uint8_t>(d);
      shortOffsets_[offset32Index] = unit;
      shortOffsetsNotKnight_[offset32Index] = unit;
    }
  }
  // Knight jumps of both players, so that one table serves both sides' knights.
  constexpr BoardStep jumps[] = {{1, -2}, {-1, -2}, {1, 2}, {-1, 2}};
  for (const BoardStep& jump : jumps) shortOffsets_[Offset32(jump.dx, jump.dy).index()] = jump.dx * 16 + jump.dy;
}

}  // namespace zuk

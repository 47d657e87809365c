/*
 * Fills the direction, piece-number and line lookup tables at start-up; BoardTable writes each
 * line square under both the Offset and the Offset32 indexing, so the two column sets agree
 * wherever the Offset value is unique.
 */
#include "core/board_table.h"

#include "core/piece_numbers.h"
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
  for (int t = PTYPE_BASIC_MIN; t <= PTYPE_MAX; ++t) {
    const PieceNumberRange range = pieceNumberRange(static_cast<Ptype>(t));
    // Each piece number in a basic type's half-open range gets that type.
    for (int n = range.first; n < range.limit; ++n) ptypes_[n] = t;
  }
}

void BoardTable::init() {
  // Differences that are not on a line must read as zero or NO_DIRECTION, so everything is reset
  // before the line squares are written.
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
      // Shifted by -OFFSET_MIN so the offsets -136..136 land on 0..272.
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
  // Only shortOffsets_ gets the jumps, which keeps shortOffsetNotKnight to lines; (1, -2), for
  // instance, stores 14.
  for (const BoardStep& jump : jumps) shortOffsets_[Offset32(jump.dx, jump.dy).index()] = jump.dx * 16 + jump.dy;
}

}  // namespace zuk

/*
 * Builds the tables of board squares around each square and the per-king masks for King8Info. Each
 * init first fills every index, board or not, with the "changed" value, then overwrites the 81
 * board squares.
 */
#include "state/king_area_tables.h"

#include "core/board_table.h"
#include "core/centering_5x3_table.h"
#include "core/pool_allocator_check.h"

#include <algorithm>

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

namespace {

// Word 0 all ones and the other words empty: the value a fresh change set starts with, so an AND
// with it reads as changed.
constexpr SquareSet NOT_A_SQUARE{{~std::uint64_t{0}, 0, 0}};

// Clamps both ranges to 1..9, which cuts the block at the edge; block(0, 2, 0, 2) keeps only files
// 1-2 and ranks 1-2, four squares.
SquareSet block(int fromX, int toX, int fromY, int toY) {
  SquareSet set{{0, 0, 0}};
  for (int x = std::max(1, fromX); x <= std::min(9, toX); ++x)
    for (int y = std::max(1, fromY); y <= std::min(9, toY); ++y) set.set(Position(x, y));
  return set;
}

void fillAround(SquareSet (&areas)[Position::SIZE], int reach) {
  std::fill(std::begin(areas), std::end(areas), NOT_A_SQUARE);
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) areas[Position(x, y).index()] = block(x - reach, x + reach, y - reach, y + reach);
}

// Files and ranks 2-8; the outer ring and off-board cells fail.
bool onInnerBoard(Position p) { return p.x() >= 2 && p.x() <= 8 && p.y() >= 2 && p.y() <= 8; }

}  // namespace

void Area3x3Table::init() { fillAround(areas_, 1); }

void Area5x5Table::init() { fillAround(areas_, 2); }

void Area5x3InnerTable::init() {
  std::fill(std::begin(areas_), std::end(areas_), NOT_A_SQUARE);
  for (int x = 1; x <= 9; ++x) {
    for (int y = 1; y <= 9; ++y) {
      // The block is built around the centring square, not around the square itself.
      const Position centre = Centering5x3Table::centre(Position(x, y));
      areas_[Position(x, y).index()] = block(centre.x() - 2, centre.x() + 2, centre.y() - 1, centre.y() + 1);
    }
  }
}

void King8InfoMaskTable::init() {
  constexpr std::uint64_t LIBERTY_COUNT_BITS = std::uint64_t{0xf} << 48;
  constexpr int LIBERTY_LANE = 8;
  // Every entry starts keeping all bits except the liberty count, which is always cleared.
  for (auto& row : masks_) std::fill(std::begin(row), std::end(row), ~LIBERTY_COUNT_BITS);
  for (Player p : {BLACK, WHITE}) {
    for (int x = 1; x <= 9; ++x) {
      for (int y = 1; y <= 9; ++y) {
        const Position king(x, y);
        for (int d = UL; d <= DR; ++d) {
          const Position neighbour = king + DirectionOffsetTable::offset(p, static_cast<Direction>(d));
          // A neighbour on file or rank 1 or 9, or off the board, loses its liberty bit 8 + d.
          if (!onInnerBoard(neighbour))
            masks_[playerToIndex(p)][king.index()] &= ~(std::uint64_t{1} << (LIBERTY_LANE + d));
        }
      }
    }
  }
}

}  // namespace zuk

#ifndef ZUK_STATE_KING_AREA_TABLES_H
#define ZUK_STATE_KING_AREA_TABLES_H

#include "core/global_tables.h"
#include "core/player.h"
#include "core/position.h"
#include "state/square_set.h"

#include <cstdint>

namespace zuk {

// The board squares around a square, as SquareSets to AND with a position's change sets: a
// move that changed nothing inside a king's area need not refresh that king's summaries.
// Entries of non-board indexes hold word 0 all ones, the value a fresh change set starts with,
// so a look-up for a missing king (square 0) reads as "changed".

// The 3x3 block around a square, cut at the board edge (nine, six or four squares).
class Area3x3Table {
 public:
  static const SquareSet& area(Position p) { return areas_[p.index()]; }

 private:
  friend void setUpGlobalTables();
  static void init();
  static SquareSet areas_[Position::SIZE];
};

// The 5x5 block around a square, cut at the board edge (25 down to 9 squares).
class Area5x5Table {
 public:
  static const SquareSet& area(Position p) { return areas_[p.index()]; }

 private:
  friend void setUpGlobalTables();
  static void init();
  static SquareSet areas_[Position::SIZE];
};

// Five files by three ranks around the square's 5x3 centring square: always 15 squares on the
// board, moved inward rather than cut at the edge, so that king-area measures compare alike
// wherever the king stands. Built after Centering5x3Table, which it reads.
class Area5x3InnerTable {
 public:
  static const SquareSet& area(Position p) { return areas_[p.index()]; }

 private:
  friend void setUpGlobalTables();
  static void init();
  static SquareSet areas_[Position::SIZE];
};

// Per player and king square, the mask to AND with that king's King8Info: it removes the
// liberty count (bits 48-51) and the liberties (lane 1, bits 8-15) of neighbours on the
// board's outer ring or off the board, where an escaping king would be easy to catch.
// Directions are in the king owner's frame. Built after DirectionOffsetTable, which it reads.
class King8InfoMaskTable {
 public:
  static std::uint64_t mask(Player p, Position king) { return masks_[playerToIndex(p)][king.index()]; }

 private:
  friend void setUpGlobalTables();
  static void init();
  static std::uint64_t masks_[PLAYER_SIZE][Position::SIZE];
};

}  // namespace zuk

#endif

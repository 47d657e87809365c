#ifndef ZUK_CORE_CENTERING_3X3_TABLE_H
#define ZUK_CORE_CENTERING_3X3_TABLE_H

#include "core/global_tables.h"
#include "core/position.h"

namespace zuk {

// For each board square the nearest square whose 3x3 block lies wholly on the board (file and
// rank clamped to 2..8), so that a block measured around a king near the edge keeps its size.
// Non-board indexes hold 0.
class Centering3x3Table {
 public:
  static Position centre(Position p) { return Position::makeDirect(centres_[p.index()]); }

 private:
  friend void setUpGlobalTables();
  static void init();
  static int centres_[Position::SIZE];
};

}  // namespace zuk

#endif

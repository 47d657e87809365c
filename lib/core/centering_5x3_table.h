#ifndef ZUK_CORE_CENTERING_5X3_TABLE_H
#define ZUK_CORE_CENTERING_5X3_TABLE_H

#include "core/global_tables.h"
#include "core/position.h"

namespace zuk {

// For each board square the nearest square whose block of five files by three ranks lies on
// the board (file clamped to 3..7, rank to 2..8): the centre of the king area of the
// king-safety measures, which therefore always holds 15 squares. Non-board indexes hold 0.
class Centering5x3Table {
 public:
  static Position centre(Position p) { return Position::makeDirect(centres_[p.index()]); }

 private:
  friend void setUpGlobalTables();
  static void init();
  static int centres_[Position::SIZE];
};

}  // namespace zuk

#endif

#ifndef ZUK_EVAL_PTYPE_PROGRESS_TABLE_H
#define ZUK_EVAL_PTYPE_PROGRESS_TABLE_H

#include "core/global_tables.h"
#include "core/position.h"
#include "core/ptype.h"

namespace zuk {

// How much a piece on a square says about the stage of the game: a weight per kind times a
// factor that grows as the piece advances into the opponent's camp (4 on the three farthest
// ranks down to 0 on the owner's own three ranks); a piece in hand counts with factor 2, as a
// piece that can be dropped anywhere.
class PtypeProgressTable {
 public:
  static int weight(Ptype t) { return weights_[t]; }
  // square 0 is the hand; non-board indexes hold 0.
  static int value(PtypeO v, Position square) { return values_[ptypeOIndex(v)][square.index()]; }

 private:
  friend void setUpGlobalTables();
  static void init();

  static int weights_[PTYPE_SIZE];
  static int values_[PTYPEO_SIZE][Position::SIZE];
};

}  // namespace zuk

#endif

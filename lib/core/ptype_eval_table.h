#ifndef ZUK_CORE_PTYPE_EVAL_TABLE_H
#define ZUK_CORE_PTYPE_EVAL_TABLE_H

#include "core/global_tables.h"
#include "core/ptype.h"

namespace zuk {

// The library's one material scale (a pawn is 128, the king 12800, all values multiples of 64),
// seen from BLACK: a WHITE piece is worth the negated value of the same BLACK piece, so a sum
// over the board is already a balance. The promotion gain and the balance change of a capture
// are stored beside the value so that move ordering and exchange code need one load each.
class PtypeEvalTable {
 public:
  static int value(PtypeO v) { return value_[ptypeOIndex(v)]; }
  // BLACK's value of a type.
  static int value(Ptype t) { return value(newPtypeO(BLACK, t)); }
  // value(v) - value(v unpromoted, same owner); 0 for basic types.
  static int promoteValue(PtypeO v) { return promoteValue_[ptypeOIndex(v)]; }
  // The balance change when a piece of this kind is captured: it leaves the board and its basic
  // type enters the captor's hand.
  static int captureValue(PtypeO v) { return captureValue_[ptypeOIndex(v)]; }

 private:
  friend void setUpGlobalTables();
  static void init();

  static int value_[PTYPEO_SIZE];
  static int promoteValue_[PTYPEO_SIZE];
  static int captureValue_[PTYPEO_SIZE];
};

}  // namespace zuk

#endif

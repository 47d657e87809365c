#ifndef ZUK_EVAL_ML_PIECE_EVAL_H
#define ZUK_EVAL_ML_PIECE_EVAL_H

#include "core/ptype.h"
#include "eval/ml/weights.h"

namespace zuk::eval::ml {

// The piece values of the learned evaluation, by PtypeO, from the first block of the weight
// file: BLACK's type i gets weight i and WHITE's the negation. The king's value is not learned:
// it is the library's own king value whatever the file holds, so that a king still outweighs
// any material in the exchange code. All entries are 0 before a load.
class PieceEval {
 public:
  static void setUp(const Weights& weights);
  static int value(PtypeO ptypeO) { return values_[ptypeOIndex(ptypeO)]; }

 private:
  static int values_[PTYPEO_SIZE];
};

}  // namespace zuk::eval::ml

#endif

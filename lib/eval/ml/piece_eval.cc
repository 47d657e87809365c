/*
 * Fills the PieceEval table from the weights: every entry is first zeroed, then up to PTYPE_SIZE
 * weights are copied with WHITE's negated, and the kings take PtypeEvalTable's value.
 */
#include "eval/ml/piece_eval.h"

#include "core/ptype_eval_table.h"

#include <algorithm>

namespace zuk::eval::ml {

int PieceEval::values_[PTYPEO_SIZE];

void PieceEval::setUp(const Weights& weights) {
  std::fill(std::begin(values_), std::end(values_), 0);
  // A weight file shorter than PTYPE_SIZE leaves the remaining types at 0.
  const std::size_t types = std::min<std::size_t>(weights.dimension(), PTYPE_SIZE);
  for (std::size_t i = 0; i < types; ++i) {
    const Ptype t = static_cast<Ptype>(i);
    values_[ptypeOIndex(newPtypeO(BLACK, t))] = weights[i];
    values_[ptypeOIndex(newPtypeO(WHITE, t))] = -weights[i];
  }
  values_[ptypeOIndex(newPtypeO(BLACK, KING))] = PtypeEvalTable::value(newPtypeO(BLACK, KING));
  values_[ptypeOIndex(newPtypeO(WHITE, KING))] = PtypeEvalTable::value(newPtypeO(WHITE, KING));
}

}  // namespace zuk::eval::ml

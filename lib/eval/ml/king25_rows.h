#ifndef ZUK_EVAL_ML_KING25_ROWS_H
#define ZUK_EVAL_ML_KING25_ROWS_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of the row patterns of each king's 5 x 5 area. The evaluation object calls each
// of them at a fixed step of its construction and of its update; the terms read the object's
// counters and write only their own fields, so that filling in a family changes this module and
// nothing else. A term not yet built contributes zero and leaves its fields as construction set
// them (zero).
struct King25AttackedRows {
  // Of one king's area, from its attacked_row_bits.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);
};

struct King25SafeRows {
  // From safe_row_bits of both kings.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

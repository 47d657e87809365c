#ifndef ZUK_EVAL_ML_PTYPE_COUNT_VALUE_H
#define ZUK_EVAL_ML_PTYPE_COUNT_VALUE_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of the piece counts by king position and the set of owned piece types. The
// evaluation object calls each of them at a fixed step of its construction and of its update; the
// terms read the object's counters and write only their own fields, so that filling in a family
// changes this module and nothing else. A term not yet built contributes zero and leaves its fields
// as construction set them (zero).
struct PtypeCountValue {
  // From ptype_count and ptype_board_count.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it, with the move's change records. It brings
  // ptype_count, ptype_board_count and ptypeo_mask up to date, then ptype_count_value.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);
};

struct OwnedPtypeSet {
  // From ptypeo_mask.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

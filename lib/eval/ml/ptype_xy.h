#ifndef ZUK_EVAL_ML_PTYPE_XY_H
#define ZUK_EVAL_ML_PTYPE_XY_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of the placement of pieces by file and rank. The evaluation object calls each
// of them at a fixed step of its construction and of its update; the terms read the object's
// counters and write only their own fields, so that filling in a family changes this module and
// nothing else. A term not yet built contributes zero and leaves its fields as construction set
// them (zero).
struct Ptypex {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it, with the move's change records.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);
};

struct Ptypey {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it, with the move's change records.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

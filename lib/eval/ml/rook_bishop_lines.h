#ifndef ZUK_EVAL_ML_ROOK_BISHOP_LINES_H
#define ZUK_EVAL_ML_ROOK_BISHOP_LINES_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of the lines of rooks and bishops. The evaluation object calls each of them at
// a fixed step of its construction and of its update; the terms read the object's counters and
// write only their own fields, so that filling in a family changes this module and nothing else. A
// term not yet built contributes zero and leaves its fields as construction set them (zero).
struct RookEffect {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct BishopEffect {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

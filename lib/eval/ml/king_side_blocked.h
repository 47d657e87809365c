#ifndef ZUK_EVAL_ML_KING_SIDE_BLOCKED_H
#define ZUK_EVAL_ML_KING_SIDE_BLOCKED_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of kings blocked at the side and kings in the corner. The evaluation object
// calls each of them at a fixed step of its construction and of its update; the terms read the
// object's counters and write only their own fields, so that filling in a family changes this
// module and nothing else. A term not yet built contributes zero and leaves its fields as
// construction set them (zero).
struct KingBothSidesBlocked {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);
};

struct KingSideBlockedXY {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);
};

struct KingSideBlockedX {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);
};

struct KingSideBlockedPattern {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct KingInCorner {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct KingSideBlocked {
  // After P's move; `state` is the position after it, with the move's change records. It brings
  // both entries of king_side_blocked up to date.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_PIN_TERM_H
#define ZUK_EVAL_PIN_TERM_H

#include "eval/progress_eval.h"
#include "state/num_effect_state.h"

namespace zuk::eval {

// A pinned piece cannot defend or attack freely, and the more the game has advanced the more
// that costs: a quarter of each pinned piece's king-relative value, scaled by progress16 / 16,
// taken from its owner. Also stores each player's pinned pieces in the record, which the
// evaluation's other terms read.
int pinnedPiecePenalty(ProgressEval& e, const state::NumEffectState& state);

}  // namespace zuk::eval

#endif

#ifndef ZUK_EVAL_ML_ROOK_BISHOP_POSITION_H
#define ZUK_EVAL_ML_ROOK_BISHOP_POSITION_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of rook and bishop position terms. The evaluation object calls each of them at
// a fixed step of its construction and of its update; the terms read the object's counters and
// write only their own fields, so that filling in a family changes this module and nothing else. A
// term not yet built contributes zero and leaves its fields as construction set them (zero).
struct RookPawn {
  // From pawn_y.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct BishopHead {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct RookPromoteDefense {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct BishopStandCenterPiece {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

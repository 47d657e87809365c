#ifndef ZUK_EVAL_ML_MAJOR_PIECES_AND_KINGS_H
#define ZUK_EVAL_ML_MAJOR_PIECES_AND_KINGS_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of pairs of major pieces and bishops facing kings. The evaluation object calls
// each of them at a fixed step of its construction and of its update; the terms read the object's
// counters and write only their own fields, so that filling in a family changes this module and
// nothing else. A term not yet built contributes zero and leaves its fields as construction set
// them (zero).
struct RookBishopKingRelative {
  // Of all rook-bishop pairs by their offsets from one king.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);
};

struct AllMajors {
  // From black_major_count.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct BishopAndKing {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct BishopFacingBishop {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct RookPairRank {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct RookFacingRook {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_KNIGHTS_LANCES_H
#define ZUK_EVAL_ML_KNIGHTS_LANCES_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of knights and lances. Each is a short walk over the four knights, the
// four lances or the two kings, cheap enough to be computed afresh whenever the evaluation's
// update calls for it; so they have no incremental form. Promoted knights and lances move like
// golds and take part in none of them.

// Unpromoted knights whose two jump squares are both own-occupied or off the board, by rank.
struct KnightBlocked {
  static constexpr int SIZE = 9;
  static void setUp(const Weights& weights, int stage);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
};

// Each king the opponent can check with a knight: one value, and one by the king's rank.
struct KnightCheck {
  static void setUp(const Weights& weights, int stage);
  static void setUpY(const Weights& weights);  // stage-major
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[1];
  alignas(16) static MultiInt tableY[9];
};

// Unpromoted knights by their head square: a pawn could be dropped there to push the knight on,
// or an opponent's piece stands there while the opponent holds a pawn.
struct KnightHead {
  static constexpr int SIZE = 9;
  static constexpr int PTYPE_ENTRIES = 16 * 9;
  static void setUp(const Weights& weights);       // stage-major
  static void setUpPtype(const Weights& weights);  // stage-major
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt tablePtype[PTYPE_ENTRIES];
};

// Unpromoted lances by the piece ending their forward line and where it stands from each king.
struct LanceEffectPiece {
  static constexpr int SIZE = 2 * 32 * 9 * 17;
  static void setUp(const Weights& weights);  // stage-major
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_KING_SIDE_BLOCKED_H
#define ZUK_EVAL_ML_KING_SIDE_BLOCKED_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Kings that cannot step sideways: a king with none of the three squares on one side among its
// liberties, or none of the six on both sides, by its folded file and its rank; a pattern of the
// exits still open for a king blocked on one side; and a king in a corner of its own back rank
// by which of its three neighbours are empty. The liberties come from the position's King8Info,
// so a king's blocked terms change only when a move touched its 3 x 3 block, and the update
// keeps king_side_blocked for the other king.
struct KingBothSidesBlocked {
  // Stage-major blocks of 3 x 5 (by file) and 3 x 45 (by rank and file).
  static void setUpX(const Weights& weights);
  static void setUpXY(const Weights& weights);
  // The entry of `king` when it is blocked on both sides, negated for WHITE.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);

  alignas(16) static MultiInt tableX[5];
  alignas(16) static MultiInt tableXY[45];
};

struct KingSideBlockedXY {
  // Weight i of one stage's block to lane `stage` of entry i.
  static void setUp(const Weights& weights, int stage);
  // The entries of each side on which `king` is blocked, negated for WHITE.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);

  alignas(16) static MultiInt table[90];
};

struct KingSideBlockedX {
  static void setUp(const Weights& weights, int stage);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);

  alignas(16) static MultiInt table[10];
};

struct KingSideBlockedPattern {
  // Stage-major blocks: 3 x 80 by pattern and file, then 3 x 720 by pattern, rank and file, into
  // which the first is folded (setUpX must run first).
  static void setUpX(const Weights& weights);
  static void setUp(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt tableX[80];
  alignas(16) static MultiInt table[720];
};

struct KingInCorner {
  static void setUp(const Weights& weights, int stage);
  // P's king in a corner of its own back rank, negated for WHITE.
  template <Player P>
  static MultiInt evalFor(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  // 1 side square, 2 front square, 3 diagonal square empty; entry 0 unused.
  alignas(16) static MultiInt table[4];
};

struct KingSideBlocked {
  // After P's move; `state` is the position after it, with the move's change records. It brings
  // both entries of king_side_blocked up to date, recomputing a king's entry only when the move's
  // squares or changed effects meet that king's 3 x 3 block.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

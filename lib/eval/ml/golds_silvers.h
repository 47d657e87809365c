#ifndef ZUK_EVAL_ML_GOLDS_SILVERS_H
#define ZUK_EVAL_ML_GOLDS_SILVERS_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of golds and silvers, the defenders around a king. Each looks at a few
// squares around at most eight pieces, or at two counts the evaluation keeps, so they are
// computed afresh after every move; none has an incremental form.

// Unpromoted silvers that cannot retreat, by rank; and silvers whose head square an opponent's
// pawn could take, by their offset from the own king.
struct SilverRetreatBlocked {
  static constexpr int SIZE = 9;
  static void setUp(const Weights& weights, int stage);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
};
struct SilverHead {
  static constexpr int SIZE = 17 * 9;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};

// Golds that cannot retreat (by rank), golds blocked on both sides (by folded file and by rank),
// and golds an opponent's knight could attack from an open square (by offset from the own king).
struct GoldRetreatBlocked {
  static constexpr int SIZE = 9;
  static void setUp(const Weights& weights, int stage);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
};
struct GoldSideBlocked {
  static constexpr int SIZE = 14;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};
struct GoldKnightSquareOpen {
  static constexpr int SIZE = 17 * 9;
  static void setUp(const Weights& weights);  // stage-major
  alignas(16) static MultiInt table[SIZE];
};

// One player owning all four golds.
struct AllGolds {
  static void setUp(const Weights& weights, int stage);
  // From black_gold_count.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[1];
};

// How many own golds and silvers stand near each king, by distance class, with the king's rank
// and folded file.
struct GoldSilverNearKing {
  static constexpr int SIZE = 27 * 9 * 5;
  static constexpr int COMBINATION_SIZE = 216 * 9 * 5;
  static void setUp(const Weights& weights);             // stage-major
  static void setUpCombination(const Weights& weights);  // stage-major
  // P's value from P's counts, not negated for WHITE.
  template <Player P>
  static MultiInt evalFor(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // From gold_silver_near_king_count.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt combination[COMBINATION_SIZE];
};

}  // namespace zuk::eval::ml

#endif

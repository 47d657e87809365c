#ifndef ZUK_EVAL_ML_KING25_ROWS_H
#define ZUK_EVAL_ML_KING25_ROWS_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The shape of the attacked squares and of the flight squares around each king, rated as a
// whole: pairs of the five file patterns that the king-area summary keeps (attacked_row_bits,
// safe_row_bits), one staged value per pair, refined by the king's folded file and by its rank.
// The file tables read the patterns from the other side for a king beyond the middle file; the
// base and rank tables never do, so the terms are not mirror-symmetric, by design. The base of
// the attacked-rows family is folded into its rank table at load to save a lookup per pair.
struct King25AttackedRows {
  static constexpr int SIZE = 8 * 1024;
  static constexpr int X_SIZE = 5 * SIZE;
  static constexpr int Y_SIZE = 9 * SIZE;

  // Stage-major blocks; setUpY runs after setUp and adds the base table into the rank table.
  static void setUp(const Weights& weights);
  static void setUpX(const Weights& weights);
  static void setUpY(const Weights& weights);

  // The value of P's king's area from its patterns, not negated for WHITE.
  template <Player P>
  static MultiInt kingValue(const state::NumEffectState& state, const int (&patterns)[5]);
  // The value of one king's area, from its attacked_row_bits (not negated for WHITE).
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval, Player king);
  // BLACK's king's value minus WHITE's; the evaluation object keeps the two apart instead.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt tableX[X_SIZE];
  alignas(16) static MultiInt tableY[Y_SIZE];
};

struct King25SafeRows {
  static constexpr int SIZE = 4 * 1024;
  static constexpr int X_SIZE = 5 * SIZE;
  static constexpr int Y_SIZE = 9 * SIZE;

  static void setUp(const Weights& weights);
  static void setUpX(const Weights& weights);
  static void setUpY(const Weights& weights);

  template <Player P>
  static MultiInt kingValue(const state::NumEffectState& state, const int (&patterns)[5]);
  // From safe_row_bits of both kings: BLACK's king's value minus WHITE's.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt tableX[X_SIZE];
  alignas(16) static MultiInt tableY[Y_SIZE];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_KING3PIECES_H
#define ZUK_EVAL_ML_KING3PIECES_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The two squares on opposite sides of each king, along the rank, the file and both diagonals:
// one staged value per pair by the line's kind and the two occupants (own piece, opponent's
// piece, empty, the board's edge), refined by the king's folded file and its rank. Only a move
// next to a king can change its neighbours, so the update recomputes for those alone.
struct King3pieces {
  static constexpr int SIZE = 3072;
  static constexpr int X_SIZE = 5 * SIZE;
  static constexpr int Y_SIZE = 9 * SIZE;

  // Stage-major 3 x 3072.
  static void setUp(const Weights& weights);
  // Stage-major 3 x 43008: per stage, the file table (15360) then the rank table (27648).
  static void setUpXY(const Weights& weights);

  // The value of P's king's neighbours, as P sees the board (not negated for WHITE).
  template <Player P>
  static MultiInt kingValue(const state::NumEffectState& state);
  // BLACK's king's value minus WHITE's.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it. Recomputes king3pieces when the move's
  // origin or destination is next to a king (or is a king's square).
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt tableX[X_SIZE];
  alignas(16) static MultiInt tableY[Y_SIZE];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_DROP_FORKS_H
#define ZUK_EVAL_ML_DROP_FORKS_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Forks that one dropped piece would make: a silver dropped in front of a rook or gold in its
// owner's camp that attacks a second rook or gold, and a bishop or rook dropped where it attacks
// two unattacked pieces (or the king) at once. Both are stateless and recomputed after every
// move; they return at once when no player holds the piece that would be dropped. The silver
// fork tries the gold's left side before its right for both players, so it is not exactly
// negated by turning the board round.
struct SilverFork {
  // Stage-major 3 x 5.
  static void setUp(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[5];
};

struct BishopRookFork {
  // Stage-major 3 x 512, then each half made symmetric in the two types.
  static void setUp(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  // Whether a bishop (rook) dropped by A's and B's opponent could attack both.
  static bool bishopFork(const state::NumEffectState& state, Piece a, Piece b);
  static bool rookFork(const state::NumEffectState& state, Piece a, Piece b);

  alignas(16) static MultiInt table[512];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_NON_PAWN_ATTACKED_H
#define ZUK_EVAL_ML_NON_PAWN_ATTACKED_H

#include "core/move.h"
#include "core/piece_mask.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Pieces the opponent attacks, kings and unpromoted pawns left out, by type, by whether their own
// side defends them, by which side is to move and by where they stand relative to both kings; one
// value per side to move, so that a pass changes nothing. The update follows the attacked-piece
// masks of the position exactly: it touches only the moved piece, the captured piece and the
// pieces whose attacked or defended state changed, and starts afresh only after a king move.
struct NonPawnAttacked {
  static constexpr int SIZE = 2 * 64 * 153;

  // Stage-major 3 x 64, then 3 x 19584 with the base folded into the half measured from the
  // attacking king (setUpBase first).
  static void setUpBase(const Weights& weights);
  static void setUp(const Weights& weights);

  // The attack class of a piece of `owner` with type t for side to move s (0 BLACK, 1 WHITE).
  static int attackClass(Player owner, int t, bool defended, int s) {
    return t + 16 * (s != playerToIndex(owner) ? 1 : 0) + 32 * (defended ? 0 : 1);
  }
  // The pieces of `owner` that may count: on the board, not the king, pawns only when promoted.
  static PieceMask candidates(const state::NumEffectState& state, Player owner);

  // From scratch; writes both entries of non_pawn_attacked.
  static void eval(const state::NumEffectState& state, OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it, with the move's change records. It reads the
  // stored non_pawn_effected_mask of the position before the move.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

  alignas(16) static MultiInt base[64];
  alignas(16) static MultiInt table[SIZE];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_NON_PAWN_ATTACKED_PTYPE_H
#define ZUK_EVAL_ML_NON_PAWN_ATTACKED_PTYPE_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The same attacked pieces as NonPawnAttacked, valued by who attacks them: one entry per
// attacking piece, by the attacked piece's class and the attacker's type. To take away exactly
// what it once added, the family keeps each counted piece's attacker set in attacker_mask, and a
// removal uses the types the entries were added with (the captured piece's type on the board,
// the mover's type before the move). The update visits only the pieces whose attacked state,
// defended state or attackers changed.
struct NonPawnAttackedPtype {
  // Stage-major 3 x 1024, indexed 16 c + attacker type.
  static void setUp(const Weights& weights);
  // From scratch; writes both entries of non_pawn_attacked_ptype and the attacker_mask entries of
  // the pieces it counts.
  static void eval(const state::NumEffectState& state, OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it, with the move's change records. It reads the
  // stored non_pawn_effected_mask of the position before the move.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[1024];
};

}  // namespace zuk::eval::ml

#endif

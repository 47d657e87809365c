#ifndef ZUK_EVAL_ML_PIECE_STAND_COMBINATION_H
#define ZUK_EVAL_ML_PIECE_STAND_COMBINATION_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of the combinations of pieces in hand. The evaluation object calls each of them
// at a fixed step of its construction and of its update; the terms read the object's counters and
// write only their own fields, so that filling in a family changes this module and nothing else. A
// term not yet built contributes zero and leaves its fields as construction set them (zero).
struct PieceStandCombination {
  // With the check_possible flags.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it, with the move's change records. It reads the
  // old check_possible flags; the evaluation stores the new ones afterwards.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, const bool newCheckPossible[PLAYER_SIZE],
                             OpenMidEndingEval& eval);
};

// The check-possibility flag of `king`, from its King8Info.
bool checkPossible(const state::NumEffectState& state, Player king);

}  // namespace zuk::eval::ml

#endif

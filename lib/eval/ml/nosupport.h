#ifndef ZUK_EVAL_ML_NOSUPPORT_H
#define ZUK_EVAL_ML_NOSUPPORT_H

#include "core/move.h"
#include "core/piece_mask.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Every piece on the board that its owner does not defend (kings apart), by its type and its
// offsets from both kings. After a move only the moved piece, the captured piece and the pieces
// whose defended state changed are looked at: the latter are the differences between the
// attacked-piece masks before the move, which the evaluation object keeps, and after it. A king
// move changes every offset and recomputes the term.
struct Nosupport {
  static constexpr int DIMENSION = 4284;
  static void setUp(const Weights& weights);
  static const MultiInt& entry(int index) { return table_[index]; }
  // The signed contribution of an undefended piece: BLACK's added, WHITE's negated.
  static MultiInt contribution(const state::NumEffectState& state, Player owner, Ptype ptype, Position square);

  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // `before` holds the attacked-piece masks of the position before the move.
  template <Player P>
  static MultiInt evalWithUpdate(const state::NumEffectState& state, Move move, const PieceMask (&before)[PLAYER_SIZE],
                                 const MultiInt& lastValue);
  // Reads the stored effected_mask, still that of the position before the move.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_PROMOTED_MINOR_PIECE_H
#define ZUK_EVAL_ML_PROMOTED_MINOR_PIECE_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// A side's promoted pawns, lances, knights and silvers by their file distance from the opponent's
// king and by both kings' ranks, leaving out on each side of the opponent king's file the piece
// nearest to it: the nearest pieces are the ones that stay with the attack anyway, the others
// are the ones that may be left behind. Only a king move or a move or capture of such a piece
// changes it; the update recomputes it then.
struct PromotedMinorPiece {
  static constexpr int DIMENSION = 9;
  static constexpr int Y_DIMENSION = 162;
  static void setUp(const Weights& weights);
  static void setUpY(const Weights& weights);
  // Distance d from the opponent's king; r the rank of the opponent's king (h = 0) or of the
  // owner's king (h = 1) as the owner sees it, minus 1.
  static const MultiInt& entry(int d) { return table_[d]; }
  static const MultiInt& entryY(int h, int r, int d) { return yTable_[81 * h + 9 * r + d]; }

  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  template <Player P>
  static MultiInt evalFor(const state::NumEffectState& state);

  alignas(16) static MultiInt table_[DIMENSION];
  alignas(16) static MultiInt yTable_[Y_DIMENSION];
};

}  // namespace zuk::eval::ml

#endif

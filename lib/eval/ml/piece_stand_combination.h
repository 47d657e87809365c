#ifndef ZUK_EVAL_ML_PIECE_STAND_COMBINATION_H
#define ZUK_EVAL_ML_PIECE_STAND_COMBINATION_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The non-pawn pieces of one hand valued together, as one combination of counts, and a second
// table of the same shape added for a side whose opponent's king is open to a check. The set-up
// sums every table entry over its non-empty sub-combinations once, so that a hand is worth the
// weights of all its parts and the evaluation is two to four reads. The value changes only with
// a hand or with a king's check flag, so the update keeps it otherwise.
struct PieceStandCombination {
  static constexpr int DIMENSION = 5625;
  // Both tables' set-ups (the check table is the second block).
  static void setUp(const Weights& weights);
  static void setUpCheckPossible(const Weights& weights);
  static const MultiInt& entry(int index) { return table_[index]; }
  static const MultiInt& checkPossibleEntry(int index) { return checkTable_[index]; }

  // 1875 bishops + 625 rooks + 125 golds + 25 silvers + 5 knights + lances: bishop the most
  // significant digit.
  static int index(int rooks, int bishops, int golds, int silvers, int knights, int lances);
  static int index(const state::NumEffectState& state, Player player);

  // check[k]: king k (0 BLACK's, 1 WHITE's) is open to a check.
  static MultiInt eval(const state::NumEffectState& state, const bool (&check)[PLAYER_SIZE]);
  // With the object's check_possible flags.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // Recomputes after a drop, a capture or a change of a flag; reads the old check_possible
  // flags, which the evaluation replaces by the new ones afterwards.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, const bool newCheckPossible[PLAYER_SIZE],
                             OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
  alignas(16) static MultiInt checkTable_[DIMENSION];
};

// Whether `king`'s opponent could place a piece next to the king, or on one of its knight-check
// squares, that the king's owner cannot take back; from its King8Info and the effects.
bool checkPossible(const state::NumEffectState& state, Player king);

}  // namespace zuk::eval::ml

#endif

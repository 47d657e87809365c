#ifndef ZUK_EVAL_ML_KING25_EFFECT_EACH_H
#define ZUK_EVAL_ML_KING25_EFFECT_EACH_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Every square of the 5 x 5 area around each king, rated by what stands on it (nothing, the
// owner's piece, the opponent's), by the balance of the two sides' effects on it, by its place
// relative to the king and by where the king stands. The file comes in four blocks (a base read
// per stage, a file table, a rank table, a final table); the set-ups add them into one final
// table at load, so that a square costs one class lookup and one table lookup. Indexes are taken
// as the king's owner sees the board, the file folded to the king's half with the square's file
// offset mirrored along.
struct King25EffectEach {
  static constexpr int BASE_SIZE = 360;
  static constexpr int X_SIZE = 3000;
  static constexpr int Y_SIZE = 3240;
  static constexpr int XY_SIZE = 27000;

  // Lane `stage` of the base table (360 weights, [p][q][r][a]).
  static void setUpBase(const Weights& weights, int stage);
  // The file and rank tables from 18720 weights (the rank table includes the base), and the
  // class table.
  static void setUp(const Weights& weights);
  // The final table from 81000 weights plus the file and rank tables.
  static void setUpXY(const Weights& weights);

  // 3q, the effect class of a square times 3: own and opp are the numbers of the owner's and the
  // opponent's pieces attacking it.
  static int effectClass(int own, int opp) { return classTable[opp][own]; }

  // BLACK's king's sum, or minus WHITE's king's sum.
  template <Player P>
  static MultiInt evalFor(const state::NumEffectState& state);
  // From scratch; writes both entries of king25_effect_each.
  static void eval(const state::NumEffectState& state, OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it, with the move's change records. It
  // recomputes a king's entry when the move changed effects in that king's area.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

  static int classTable[16][16];
  alignas(16) static MultiInt base[BASE_SIZE];
  alignas(16) static MultiInt x[X_SIZE];
  alignas(16) static MultiInt y[Y_SIZE];
  alignas(16) static MultiInt xy[XY_SIZE];
};

}  // namespace zuk::eval::ml

#endif

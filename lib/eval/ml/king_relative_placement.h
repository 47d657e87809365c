#ifndef ZUK_EVAL_ML_KING_RELATIVE_PLACEMENT_H
#define ZUK_EVAL_ML_KING_RELATIVE_PLACEMENT_H

#include "core/move.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Where a piece stands relative to a king, as its owner sees it: the file distance |dx| (0..8)
// and the king's rank minus the piece's rank in the owner's view, plus 8 (0..16; above 8 the
// piece stands in front of the king), laid out as |dx| x 17 + dy in groups of 153 per type. Every
// family that rates pieces by their offsets from the kings reads it here.
int kingOffsetIndex(Player owner, Position piece, Position king);

// Every piece on the board, kings included, by its type and its offsets from its own king and
// from the opponent's king. A move changes the moved and the captured piece only, unless a king
// moved: then every offset from it changes and the term is computed afresh.
struct KingTableValue {
  static constexpr int DIMENSION = 16 * 153;
  static constexpr int BLOCK = 4284;
  // Per stage: weights 0..2141 the opponent-king table, 2142..4283 the own-king table, types
  // 2..15.
  static void setUp(const Weights& weights, int stage);
  // The piece's signed contribution: BLACK's added, WHITE's negated.
  static MultiInt contribution(const state::NumEffectState& state, Player owner, Ptype ptype, Position square);
  static const MultiInt& opponentKing(int index) { return opponentKing_[index]; }
  static const MultiInt& ownKing(int index) { return ownKing_[index]; }

  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt opponentKing_[DIMENSION];
  alignas(16) static MultiInt ownKing_[DIMENSION];
};

// Every piece on the board by its type, owner and rank against each king's rank, once in BLACK's
// view with BLACK's king and once in WHITE's view with WHITE's king. Files play no part, so a
// king that moves along its rank leaves every other piece's value as it was.
struct PtypeYy {
  static constexpr int DIMENSION = 2592;
  static void setUp(const Weights& weights);
  // 288 x king rank + 32 x piece rank (both 0..8 in the viewer's view) + the piece's PtypeO as
  // the viewer sees it (its own pieces 2..15, the other side's -14..-1) + 16.
  static const MultiInt& entry(int index) { return table_[index]; }
  static MultiInt contribution(const state::NumEffectState& state, PtypeO ptypeO, Position square);

  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

// Two further tables of this group that no term reads; only the random initialisation of the
// weights fills them, stage-major as the other blocks.
struct KingRelativeExtra {
  static constexpr int DIMENSION = 14144;
  static void setUp(const Weights& weights);
  static const MultiInt& entry(int index) { return table_[index]; }

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

struct KingRelativeExtraY {
  static constexpr int DIMENSION = 127296;
  static void setUp(const Weights& weights);
  static const MultiInt& entry(int index) { return table_[index]; }

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

}  // namespace zuk::eval::ml

#endif

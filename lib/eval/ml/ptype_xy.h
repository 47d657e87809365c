#ifndef ZUK_EVAL_ML_PTYPE_XY_H
#define ZUK_EVAL_ML_PTYPE_XY_H

#include "core/move.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Every piece on the board by its type and, in two separate terms, by its folded file and by its
// rank from its owner's side. A move changes the terms of the moved and the captured piece only,
// so both are adjusted by those two pieces' entries.
struct Ptypex {
  static constexpr int DIMENSION = 80;
  static void setUp(const Weights& weights, int stage);
  // Type t (every type), file folded to 1..5 (files 6..9 onto 4..1).
  static const MultiInt& entry(Ptype ptype, int file) { return table_[ptype * 5 + (file <= 5 ? file : 10 - file) - 1]; }
  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

struct Ptypey {
  static constexpr int DIMENSION = 144;
  static void setUp(const Weights& weights, int stage);
  // The rank counted from `owner`'s side, minus 1.
  static int rankIndex(Player owner, Position square) { return owner == BLACK ? square.y() - 1 : 9 - square.y(); }
  static const MultiInt& entry(Ptype ptype, int rankIndex) { return table_[ptype * 9 + rankIndex]; }
  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

}  // namespace zuk::eval::ml

#endif

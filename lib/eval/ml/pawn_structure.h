#ifndef ZUK_EVAL_ML_PAWN_STRUCTURE_H
#define ZUK_EVAL_ML_PAWN_STRUCTURE_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of the pawn structure. Each reads where the own pawn of a file stands from
// the evaluation's pawn_y instead of scanning the file, and the three incremental ones look only
// at the squares a move touched: its origin and destination, and the file or the two squares
// behind them, where the pawns whose surroundings changed can stand.

// A side that owns fewer than nine pawns and holds none: one staged value.
struct PawnShortage {
  static void setUp(const Weights& weights, int stage);
  // From black_pawn_count and the pawns in hand.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[1];
};

// Unpromoted pawns whose front square holds a piece of their own side, by the pawn's rank.
struct PawnAdvance {
  static constexpr int SIZE = 9;
  static void setUp(const Weights& weights, int stage);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it, with the move's change records.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
};

// Unpromoted pawns by what stands on the two squares in front of them (seen from the pawn
// owner's side), plain and by the pawn's rank.
struct PawnPtypeo {
  static constexpr int SIZE = 1024;
  static constexpr int Y_SIZE = 9 * SIZE;
  static void setUp(const Weights& weights);   // stage-major, the plain table
  static void setUpY(const Weights& weights);  // stage-major, the table by rank
  // From pawn_y.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it and `eval.pawn_y` already describes it.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt tableY[Y_SIZE];
};

// Every piece but unpromoted pawns, by its type, its rank and the rank of its owner's pawn on
// its file (both from the owner's side; 0 for no pawn).
struct PtypeYPawnY {
  static constexpr int SIZE = 16 * 9 * 10;
  static void setUp(const Weights& weights);  // stage-major
  // From pawn_y.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move; `state` is the position after it and `eval.pawn_y` already describes it.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);
  alignas(16) static MultiInt table[SIZE];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_MOBILITY_H
#define ZUK_EVAL_ML_MOBILITY_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// How far the long-range pieces can move: the squares an unpromoted lance reaches ahead, a
// bishop's reach along its two diagonals, and a rook's along its file and its rank with entries
// for the rook's file and rank. The reach of a line is read from the long-line ends the position
// keeps: the empty squares up to the end, plus one when the end holds an opponent's piece. The
// one-step moves of promoted bishops and rooks do not count.
struct LanceMobility {
  // Weight i of one stage's block to lane `stage` of entry i.
  static void setUp(const Weights& weights, int stage);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[9];
};

struct BishopMobility {
  static void setUp(const Weights& weights, int stage);
  // Stage-major 3 x 18, the per-diagonal table.
  static void setUpDiagonal(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[36];
  alignas(16) static MultiInt diagonal[18];
};

struct RookMobility {
  // Per stage, 36 weights: vertical 0..8, horizontal 0..8, then the promoted halves.
  static void setUp(const Weights& weights, int stage);
  // Stage-major blocks of 3 x 34, 3 x 180 and 3 x 324.
  static void setUpSum(const Weights& weights);
  static void setUpX(const Weights& weights);
  static void setUpY(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt vertical[18];
  alignas(16) static MultiInt horizontal[18];
  alignas(16) static MultiInt sum[34];
  // Declared with 324 entries as the data describes it; the file fills 180 and the evaluation
  // reads the first 20.
  alignas(16) static MultiInt x[324];
  alignas(16) static MultiInt y[324];
};

// The reach of the long line of piece `number` (32..39) travelling in absolute direction d.
int longLineReach(const state::NumEffectState& state, int number, Direction d);

// True when the moved piece is an unpromoted knight after the move whose destination lies four
// ranks from `square` (rank + 4 when BLACK is to move, rank - 4 when WHITE is), on the same file
// or two files away. Nothing calls it.
bool reachesInTwoKnightJumps(const state::NumEffectState& state, Move move, Position square);

}  // namespace zuk::eval::ml

#endif

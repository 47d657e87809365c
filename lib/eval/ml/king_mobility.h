#ifndef ZUK_EVAL_ML_KING_MOBILITY_H
#define ZUK_EVAL_ML_KING_MOBILITY_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// How much room a king has along its eight lines, read from the line ends the position keeps:
// the total of empty squares by where the king stands, and each line on its own by its length,
// from one of four tables chosen by whether the opponent holds a rook and whether it holds a
// bishop. The set-up folds the rook and bishop increments into the base once, so that an
// evaluation reads one entry per line whatever the opponent holds. The lines are the owner's
// and are not mirrored with the file, so the per-line family is not mirror-symmetric.
struct KingMobility {
  static constexpr int SIZE = 5 * 9 * 33;
  static constexpr int FILE_ENTRIES = 2925;

  // Stage-major 3 x 2925, laid out by the sum of the eight line distances, rank and file.
  static void setUp(const Weights& weights);
  // The number of empty squares on line k (0..7: down-right, down, down-left, right, left,
  // up-right, up, up-left as P sees the board) of P's king.
  template <Player P>
  static int emptySquares(const state::NumEffectState& state, int k);
  template <Player P>
  static MultiInt evalFor(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[SIZE];
};

struct KingMobilityWithHand {
  static constexpr int SIZE = 45 * 8 * 9;

  // Stage-major 3 x 3240 each: the base table, the rook increment, then the bishop increment,
  // after which the rook, bishop and rook-and-bishop tables hold their sums with the base.
  static void setUp(const Weights& weights);
  static void setUpRook(const Weights& weights);
  static void setUpBishop(const Weights& weights);
  template <Player P>
  static MultiInt evalFor(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  // Indexed (9 fx + yy) x 72 + 9 k + n.
  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt rookTable[SIZE];
  alignas(16) static MultiInt bishopTable[SIZE];
  alignas(16) static MultiInt rookBishopTable[SIZE];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_MAJOR_PIECE_RANK_H
#define ZUK_EVAL_ML_MAJOR_PIECE_RANK_H

#include "core/piece.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::eval::ml {

// Terms of the feature library on where the bishops and rooks stand by rank, which the
// evaluation leaves out: its placement terms rate every piece by file and rank already. They stay
// available, single-stage, filled only by callers of their set-ups; in the running program their
// tables hold zeros. Each instance has its own table.

// The bishops (instances 0 and 1) or the rooks (instances 2 and 3) on the board, by promotion
// and rank from their owner's side: index 9 x promoted + rank - 1.
struct MajorPieceRank {
  static constexpr int INSTANCES = 4;
  static constexpr int SIZE = 18;

  static void setUp(const Weights& weights, int instance);
  static int index(Piece piece);
  // The entries of the instance's two pieces on the board, BLACK's added and WHITE's subtracted.
  static int eval(const state::NumEffectState& state, int instance);

  static std::int32_t table[INSTANCES][SIZE];
};

// A rook, promoted or not, outside its owner's promotion zone on a file without its owner's
// unpromoted pawn: one weight, +w for BLACK's rook and -w for WHITE's.
struct RookWithoutOwnPawn {
  static constexpr int INSTANCES = 2;

  // The weight is the first of the vector.
  static void setUp(const Weights& weights, int instance);
  static int eval(const state::NumEffectState& state, int instance);

  static std::int32_t weight[INSTANCES];
};

}  // namespace zuk::eval::ml

#endif

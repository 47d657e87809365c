#ifndef ZUK_EVAL_ML_ATTACKED_PIECE_TURN_H
#define ZUK_EVAL_ML_ATTACKED_PIECE_TURN_H

#include "core/piece.h"
#include "core/player.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::eval::ml {

// A term of the feature library that rates the attacked rooks, bishops, golds and silvers by
// their type and by whether their owner is to move. The evaluation rates attacked pieces in more
// detail (defended or not, where the kings stand), so this one stays outside it, single-stage,
// filled only by callers of its set-up; in the running program its table holds zeros.
struct AttackedPieceTurn {
  static constexpr int SIZE = 32;

  static void setUp(const Weights& weights);
  // 16 when the piece's owner is not to move, plus its type (promoted types included).
  static int index(Piece piece, Player turn) { return 16 * (piece.owner() != turn ? 1 : 0) + piece.ptype(); }
  // The entries of the pieces the opponent attacks, BLACK's added and WHITE's subtracted.
  static int eval(const state::NumEffectState& state);

  static std::int32_t table[SIZE];
};

}  // namespace zuk::eval::ml

#endif

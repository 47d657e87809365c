#ifndef ZUK_EVAL_ML_PIECE_STAND_TURN_Y_H
#define ZUK_EVAL_ML_PIECE_STAND_TURN_Y_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// Every piece in hand, by kind and ordinal, in a context: whether its holder is the side to move
// (kept per side to move, so that a pass costs nothing), and the ranks of both kings as the
// holder sees them. A drop or a capture changes one piece of one hand, so both are adjusted by
// that piece's entries; the rank term is summed from prefix sums when computed afresh, since a
// king move changes the context of every piece in hand.
struct PieceStandTurn {
  static constexpr int DIMENSION = 44;
  static void setUp(const Weights& weights);
  // Role 1 when the holder is to move; ordinal of a non-pawn piece 18..39.
  static const MultiInt& entry(int role, int ordinal) { return table_[22 * role + ordinal - 18]; }

  // From scratch; writes both entries of piece_stand_turn.
  static void eval(const state::NumEffectState& state, MultiInt (&values)[PLAYER_SIZE]);
  static void eval(const state::NumEffectState& state, OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

struct PieceStandY {
  static constexpr int DIMENSION = 720;
  static constexpr int SUM_SIZE = 9 * 7 * 19;
  // Stage-major; per lane, weights 0..359 the opponent king's table, 360..719 the own king's;
  // then the prefix sums of both over the ordinals of each kind.
  static void setUp(const Weights& weights);
  // r is the king's rank as the holder sees it, minus 1.
  static const MultiInt& opponentKing(int r, int ordinal) { return opponentKing_[40 * r + ordinal]; }
  static const MultiInt& ownKing(int r, int ordinal) { return ownKing_[40 * r + ordinal]; }
  // k is the kind's place in the hand order, j a count in hand.
  static const MultiInt& opponentKingSum(int r, int k, int j) { return opponentKingSum_[133 * r + 19 * k + j]; }
  static const MultiInt& ownKingSum(int r, int k, int j) { return ownKingSum_[133 * r + 19 * k + j]; }

  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt opponentKing_[360];
  alignas(16) static MultiInt ownKing_[360];
  alignas(16) static MultiInt opponentKingSum_[SUM_SIZE];
  alignas(16) static MultiInt ownKingSum_[SUM_SIZE];
};

}  // namespace zuk::eval::ml

#endif

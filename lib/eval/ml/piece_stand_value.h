#ifndef ZUK_EVAL_ML_PIECE_STAND_VALUE_H
#define ZUK_EVAL_ML_PIECE_STAND_VALUE_H

#include "core/move.h"
#include "core/player.h"
#include "core/ptype.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The pieces in hand, three ways: each piece by its kind and ordinal (the t-th piece of a kind in
// one hand takes the entry of the kind's first piece number plus t, so a hand table has one entry
// per piece number); the number of non-pawn pieces in one hand; and which kinds each side holds
// at all, both sides' sets together. Only the first is kept in the evaluation object and
// adjusted move by move; the two others are summed afresh into recalculated_stage_value.

// The kinds of a hand in the order the hand terms walk them.
inline constexpr Ptype PIECE_STAND_ORDER[] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};

// The entry of the t-th piece of a basic kind in hand: its first piece number plus t.
int handOrdinal(Ptype basic, int t);

struct PieceStandValue {
  static constexpr int DIMENSION = 40;
  static void setUp(const Weights& weights, int stage);
  static const MultiInt& entry(int ordinal) { return table_[ordinal]; }

  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's drop or capture: adjusts piece_stand_value for the piece that left or entered P's
  // hand.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

struct NonPawnStandCount {
  static constexpr int DIMENSION = 21;
  static void setUp(const Weights& weights, int stage);
  static MultiInt eval(int blackCount, int whiteCount) { return table_[blackCount] - table_[whiteCount]; }
  // From non_pawn_stand_count.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

struct PieceStandPresence {
  static constexpr int DIMENSION = 16384;
  // Stage-major; then entry 128 w + b := -entry 128 b + w for w < b, and 0 where the masks are
  // equal.
  static void setUp(const Weights& weights);
  static const MultiInt& entry(int index) { return table_[index]; }
  // Bit 0 pawn, 1 lance, 2 knight, 3 silver, 4 gold, 5 bishop, 6 rook: the kinds `player` holds.
  static int mask(const state::NumEffectState& state, Player player);
  static MultiInt eval(const state::NumEffectState& state);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

}  // namespace zuk::eval::ml

#endif

/*
 * Scores the pieces in hand in three independent ways, each one Black's part minus White's.
 * PieceStandValue sums a per-piece table over both hands, and after a drop or a capture it adjusts
 * piece_stand_value by the one entry that changed. NonPawnStandCount reads the non-pawn counts
 * kept in the evaluation object. PieceStandPresence looks up one antisymmetric entry by the sets
 * of kinds both sides hold.
 */
#include "eval/ml/piece_stand_value.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt PieceStandValue::table_[DIMENSION];
alignas(16) MultiInt NonPawnStandCount::table_[DIMENSION];
alignas(16) MultiInt PieceStandPresence::table_[DIMENSION];

// With t counted from 0, a hand holding n pieces of a kind uses the n entries from the kind's
// first piece number upward.
int handOrdinal(Ptype basic, int t) { return pieceNumberRange(basic).first + t; }

void PieceStandValue::setUp(const Weights& weights, int stage) {
  copyLane(weights, stage, table_);
}

MultiInt PieceStandValue::eval(const NumEffectState& state) {
  MultiInt sum;
  for (Ptype kind : PIECE_STAND_ORDER) {
    for (int t = 0; t < state.handCount(BLACK, kind); ++t) sum += table_[handOrdinal(kind, t)];
    for (int t = 0; t < state.handCount(WHITE, kind); ++t) sum -= table_[handOrdinal(kind, t)];
  }
  return sum;
}

MultiInt PieceStandValue::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

template <Player P>
void PieceStandValue::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  if (move.isDrop()) {
    const Ptype kind = move.ptype();
    // The state is the one after the move, so a drop leaves count n - 1, which is exactly the
    // ordinal of the piece that left; e.g. dropping one of two silvers removes the entry at
    // ordinal 1.
    const MultiInt& left = table_[handOrdinal(kind, state.handCount(P, kind))];
    if (P == BLACK)
      eval.piece_stand_value -= left;
    else
      eval.piece_stand_value += left;
  } else if (move.isCapture()) {
    // A captured promoted piece enters the hand as its basic kind, and after the capture it is the
    // last piece of that kind, at count minus 1.
    const Ptype kind = unpromote(move.capturePtype());
    const MultiInt& entered = table_[handOrdinal(kind, state.handCount(P, kind) - 1)];
    if (P == BLACK)
      eval.piece_stand_value += entered;
    else
      eval.piece_stand_value -= entered;
  }
}

template void PieceStandValue::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PieceStandValue::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

void NonPawnStandCount::setUp(const Weights& weights, int stage) {
  copyLane(weights, stage, table_);
}

MultiInt NonPawnStandCount::eval(const NumEffectState&, const OpenMidEndingEval& eval) {
  return NonPawnStandCount::eval(eval.non_pawn_stand_count[playerToIndex(BLACK)],
                                 eval.non_pawn_stand_count[playerToIndex(WHITE)]);
}

void PieceStandPresence::setUp(const Weights& weights) {
  for (int i = 0; i < DIMENSION; ++i)
    table_[i] = MultiInt(weights[i], weights[DIMENSION + i], weights[2 * DIMENSION + i]);
  // Entries where Black's mask b is above White's w keep their weights, and the mirrored entry is
  // their negation; e.g. entry 128 * 3 + 5 is minus entry 128 * 5 + 3, so swapping the sides
  // negates the value.
  for (int b = 0; b < 128; ++b) {
    for (int w = 0; w < b; ++w) table_[128 * w + b] = MultiInt() - table_[128 * b + w];
    // Equal sets are worth nothing to either side.
    table_[128 * b + b] = MultiInt();
  }
}

int PieceStandPresence::mask(const NumEffectState& state, Player player) {
  constexpr Ptype BIT_ORDER[] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK};
  int mask = 0;
  for (int bit = 0; bit < 7; ++bit)
    if (state.handCount(player, BIT_ORDER[bit]) > 0) mask |= 1 << bit;
  return mask;
}

MultiInt PieceStandPresence::eval(const NumEffectState& state) {
  return table_[128 * mask(state, BLACK) + mask(state, WHITE)];
}

MultiInt PieceStandPresence::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

}  // namespace zuk::eval::ml

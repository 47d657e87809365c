#ifndef ZUK_EVAL_ML_PTYPE_COUNT_VALUE_H
#define ZUK_EVAL_ML_PTYPE_COUNT_VALUE_H

#include "core/move.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// What a side owns rather than where it stands: the number of pieces of each type (board and
// hand together, and the board alone), valued by the files and ranks of both kings; and the set
// of types a side owns at all.
//
// A count n of type t has the slot first(t) + n - 1 (plus 40 for a promoted type, plus 80 for a
// count of the board alone), so that the slots of one type follow each other. At load the count
// tables are turned into difference tables along those slots: a count that grows or shrinks by
// one changes the value by the difference entry of that slot alone, four reads, while a count
// from scratch reads its own slot. The base table is folded into the own king's file part only,
// so that it enters each lookup once.
struct PtypeCountValue {
  static constexpr int SLOTS = 160;
  static constexpr int KING_DIMENSION = 2240;
  static void setUp(const Weights& weights);
  // Own king's table: folds the base table in and builds its difference table.
  static void setUpOwnKing(const Weights& weights);
  static void setUpOpponentKing(const Weights& weights);

  // The slot of a count n >= 1 of type t, on the board and in hand.
  static int slot(Ptype ptype, int count);
  static constexpr int boardSlot(int slot) { return 80 + slot; }
  // The king's folded file minus 1 (0..4) and its rank from its owner's side minus 1 (0..8).
  static int kingFileIndex(Position king);
  static int kingRankIndex(Player owner, Position king);

  // V_P(slot), the value of a slot for `player` with both kings where they stand, and the same
  // read in the difference tables.
  static MultiInt value(const state::NumEffectState& state, Player player, int slot);
  static MultiInt difference(const state::NumEffectState& state, Player player, int slot);

  // From ptype_count and ptype_board_count.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // After P's move: brings ptype_count, ptype_board_count and ptypeo_mask up to date, then
  // ptype_count_value.
  template <Player P>
  static void evalWithUpdate(const state::NumEffectState& state, Move move, OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt base_[SLOTS];
  alignas(16) static MultiInt ownKing_[KING_DIMENSION];
  alignas(16) static MultiInt opponentKing_[KING_DIMENSION];
  alignas(16) static MultiInt ownKingDiff_[KING_DIMENSION];
  alignas(16) static MultiInt opponentKingDiff_[KING_DIMENSION];
};

struct OwnedPtypeSet {
  static constexpr int DIMENSION = 8192;
  // Stage-major, each entry stored at the index with both bit groups reversed.
  static void setUp(const Weights& weights);
  static const MultiInt& entry(int set) { return table_[set]; }
  // The 13-bit set of `player`'s types in ptypeo_mask: bits 0-5 PPAWN..PROOK, 6-12 GOLD..ROOK.
  static int typeSet(std::uint32_t ptypeoMask, Player player);
  static MultiInt eval(std::uint32_t ptypeoMask);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

 private:
  alignas(16) static MultiInt table_[DIMENSION];
};

}  // namespace zuk::eval::ml

#endif

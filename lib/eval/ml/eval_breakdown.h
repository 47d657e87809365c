#ifndef ZUK_EVAL_ML_EVAL_BREAKDOWN_H
#define ZUK_EVAL_ML_EVAL_BREAKDOWN_H

namespace zuk::eval::ml {

// The opening and ending lanes of one staged term (the middle-game lane is left out).
struct StageLanes {
  int opening = 0;
  int ending = 0;
  bool operator==(const StageLanes&) const = default;
};

// What the learned evaluation's diagnostics report of one position: the score and what it is
// blended from, then a selection of terms, two lanes each. The record is 43 ints in a fixed
// order, named rather than numbered so that a reader need not count; the terms kept per king
// (king25_effect_each, king_side_blocked) report each king apart, which is what makes the count
// 11 leading values + 16 terms x 2 lanes. Staged values of WHITE's side are negated, as in the
// evaluation object.
struct EvalBreakdown {
  int value = 0;          // the blended score
  int opening_sum = 0;    // S0, lane 0 of the summed staged terms
  int ending_sum = 0;     // S2, lane 2
  int integer_terms = 0;  // I, the single-stage terms weighted by half the progress maximum
  int progress16 = 0;     // the progress in sixteenths of its range, 0 with no range
  int material_value = 0;
  int reserved[3] = {};  // always 0
  int piece_pair_value = 0;
  int king25_effect_both = 0;  // the king-area term of the attack and defence count tables
  StageLanes king_table_value;
  StageLanes piece_stand_value;
  StageLanes pawn_drop;
  StageLanes ptypex;
  StageLanes ptypey;
  StageLanes king25_effect_each[2];  // BLACK's king, WHITE's king
  StageLanes pawn_shortage;
  StageLanes gold_retreat_blocked;
  StageLanes knight_blocked;
  StageLanes king_side_blocked[2];  // BLACK's king, WHITE's king
  StageLanes pinned_piece_king_relative;
  StageLanes all_golds;
  StageLanes king_in_corner;
  StageLanes non_pawn_stand_count;

  bool operator==(const EvalBreakdown&) const = default;
};

static_assert(sizeof(EvalBreakdown) == 43 * sizeof(int));

}  // namespace zuk::eval::ml

#endif

// The evaluation's diagnostics record. Nothing in the engine calls it, so it favours plain
// recomputation through the families' own evaluations over speed.
#include "eval/ml/open_mid_ending_eval.h"

#include "eval/ml/golds_silvers.h"
#include "eval/ml/king25_effect_counts.h"
#include "eval/ml/king25_summary.h"
#include "eval/ml/king_area_terms.h"
#include "eval/ml/king_side_blocked.h"
#include "eval/ml/pawn_structure.h"
#include "eval/ml/piece_stand_value.h"
#include "eval/ml/pinned_piece.h"
#include "eval/ml/wrapping_arithmetic.h"

#include <cstdint>

namespace zuk::eval::ml {

using state::NumEffectState;

namespace {

constexpr int BLACK_INDEX = 0;
constexpr int WHITE_INDEX = 1;

StageLanes lanesOf(const MultiInt& value) { return {value[0], value[2]}; }

// The row of the rank tables for P's king: its rank from P's side, minus 1.
template <Player P>
int kingRankRow(const NumEffectState& state) {
  return viewCoordinate<P>(state.kingSquareOf(P).y()) - 1;
}

int countIndex(const King25Count& count) { return 128 * count.pieces + count.effects; }

// Player P's side of the king-area term, as the evaluation's own count tables read theirs: P's
// numbers as attacker of the other king's area through the attack tables by that king's rank,
// and P's numbers as defender of its own king's area through the defence tables by its own
// king's rank.
template <Player P>
int kingAreaSide(const NumEffectState& state, const OpenMidEndingEval& eval) {
  const int attackRow = King25EffectBoth::SIZE * kingRankRow<alt(P)>(state);
  const int defenseRow = King25EffectBoth::SIZE * kingRankRow<P>(state);
  const int a = countIndex(eval.king25_attack[playerToIndex(P)]);
  const int d = countIndex(eval.king25_defense[playerToIndex(P)]);
  int value = wrappingAdd(King25EffectBoth::attack[a], King25EffectBothY::attack[attackRow + a]);
  value = wrappingAdd(value, King25EffectBoth::defense[d]);
  return wrappingAdd(value, King25EffectBothY::defense[defenseRow + d]);
}

}  // namespace

EvalBreakdown OpenMidEndingEval::breakdown(const NumEffectState& state) {
  EvalBreakdown record;
  record.value = value();
  const MultiInt stages = stageSum();
  record.opening_sum = stages[0];
  record.ending_sum = stages[2];
  record.integer_terms = integerTerms();
  // With no progress maximum loaded there is no range to divide by.
  const int h = NewProgress::maxProgress() / 2;
  if (h > 0) record.progress16 = static_cast<int>(std::int64_t{16} * progress.progress() / h);
  record.material_value = material_value;
  record.piece_pair_value = piece_pair_value;

  king25AttackSummary<BLACK>(state, *this);
  king25AttackSummary<WHITE>(state, *this);
  record.king25_effect_both = wrappingSub(kingAreaSide<BLACK>(state, *this), kingAreaSide<WHITE>(state, *this));

  record.king_table_value = lanesOf(king_table_value);
  record.piece_stand_value = lanesOf(piece_stand_value);
  record.pawn_drop = lanesOf(pawn_drop);
  record.ptypex = lanesOf(ptypex);
  record.ptypey = lanesOf(ptypey);
  record.pawn_shortage = lanesOf(PawnShortage::eval(state, *this));
  record.gold_retreat_blocked = lanesOf(GoldRetreatBlocked::eval(state, *this));
  record.knight_blocked = lanesOf(knight_blocked);
  for (int k : {BLACK_INDEX, WHITE_INDEX}) {
    record.king25_effect_each[k] = lanesOf(king25_effect_each[k]);
    record.king_side_blocked[k] = lanesOf(king_side_blocked[k]);
  }
  record.pinned_piece_king_relative =
      lanesOf(PieceKingRelative::eval(state, pin_mask[BLACK_INDEX], pin_mask[WHITE_INDEX]));
  record.all_golds = lanesOf(AllGolds::eval(state, *this));
  record.king_in_corner = lanesOf(KingInCorner::eval(state, *this));
  record.non_pawn_stand_count = lanesOf(NonPawnStandCount::eval(state, *this));
  return record;
}

}  // namespace zuk::eval::ml

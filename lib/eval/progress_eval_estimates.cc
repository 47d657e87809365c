/*
 * Read-only analyses over the evaluation record. expect reuses composeValue with estimated pair,
 * king-relative and attack inputs and keeps every other input from before the move. breakdown
 * reports the value beside each of its parts. pieceValues builds a fresh record and splits the
 * blend by piece number.
 */
#include "eval/king_area_value.h"
#include "eval/pin_term.h"
#include "eval/placement_terms.h"
#include "eval/progress_eval.h"

#include <algorithm>

namespace zuk::eval {

using state::NumEffectState;

int ProgressEval::expect(const NumEffectState& state, Move move) const {
  // A pass gives the cached value when there is one, otherwise a fresh computation that is not
  // stored.
  if (move.isPass()) return cachedValue != NOT_COMPUTED ? cachedValue : computeValue();
  // The estimate's pressures are its progress values, not the control values.
  const KingAreaProgressWithControl estimate = progressRecord.estimateAfterMove(move);
  // Attack steps are the estimate's progress divided by 8 and capped at 15: 100 gives 12, 200
  // gives 15.
  const int blackAttack = std::min(estimate.progress(1) / 8, 15);
  const int whiteAttack = std::min(estimate.progress(0) / 8, 15);
  const int endgame = kingRelativeTerm.afterMove(state, move);
  const int opening = pairTerm.expect(state, move);
  // Defense steps, progress16, featureValue, kingSafetyValue and the piece-count value are the
  // pre-move ones, so a capture or drop moves only the estimated parts.
  return composeValue(opening, endgame, progress16(), whiteAttack, blackAttack, blackDefenseStep(), whiteDefenseStep(),
                      featureValue, kingSafetyValue, pieceCountValue());
}

ProgressEvalBreakdown ProgressEval::breakdown(const NumEffectState& state) {
  ProgressEvalBreakdown b;
  b.value = value();
  b.openingValue = openingValue();
  b.endgameValue = endgameValue();
  b.progress16 = progress16();
  b.weightedProgressBonus = progressBonusTerm(*this);
  b.featureValue = featureValue;
  b.kingSafetyValue = kingSafetyValue;
  b.pieceCountValue = pieceCountValue();
  b.whiteAttackProgress = whiteAttackProgress();
  b.blackDefenseStep = blackDefenseStep();
  b.blackAttackProgress = blackAttackProgress();
  b.whiteDefenseStep = whiteDefenseStep();
  b.mobilityValue = mobilityValueTerm(*this);
  // The placement terms are recomputed from `state`, not read from featureValue, so `state` should
  // be the position this record was last updated to.
  b.rooksInEnemyCamp = eval::rooksInEnemyCamp(state);
  b.knightCheckThreat = knightCheckThreatSum(state);
  b.rookFileAttack = eval::rookFileAttack(state);
  b.enteringKing = eval::enteringKing<BLACK>(state) + eval::enteringKing<WHITE>(state);
  b.majorsBonus = majorsBonus(blackMajorCount, state);
  b.blockedSilverPenalty = eval::blockedSilverPenalty(state);
  b.blockedGoldPenalty = eval::blockedGoldPenalty(state);
  b.scaledKingAreaValue = scaledKingAreaValue(*this, state);
  b.pinnedPiecePenalty = eval::pinnedPiecePenalty(*this, state);
  b.pawnPart = pawnPart();
  b.lancePart = lancePart();
  b.knightPart = knightPart();
  b.goldPart = goldPart();
  return b;
}

void ProgressEval::pieceValues(const state::SimpleState& simple, int values[Piece::SIZE]) {
  const NumEffectState state(simple);
  const ProgressEval e(state);
  const int p = e.progress16();
  const int h = e.pieceCountValue();
  int pair[Piece::SIZE];
  int kingRelative[Piece::SIZE];
  PiecePairMaterialTerm::pieceValues(state, pair);
  KingRelativeTerm::pieceValues(state, kingRelative);
  const int blackAttack = std::min(e.progressRecord.progress(1) / 8, 15);
  const int whiteAttack = std::min(e.progressRecord.progress(0) / 8, 15);
  const int bonus = progressBonus(whiteAttack, blackAttack, e.blackDefenseStep(), e.whiteDefenseStep()) / 16;
  for (int n = 0; n < Piece::SIZE; ++n) {
    // Bit 0 is cleared as openingValue does; the per-piece blend is composeValue's formula without
    // the feature and safety sums.
    const int a = pair[n] & ~1;
    const int b = kingRelative[n] & ~1;
    values[n] = (16 * a + h + p * (b - a + bonus)) & ~63;
  }
}

}  // namespace zuk::eval

#ifndef ZUK_EVAL_PROGRESS_EVAL_H
#define ZUK_EVAL_PROGRESS_EVAL_H

#include "core/basic_type.h"
#include "eval/king_area_progress.h"
#include "eval/king_relative_term.h"
#include "eval/piece_pair_term.h"
#include "state/num_effect_state.h"

namespace zuk::eval {

// The record of the classic evaluation: every term's kept value and the counts its value and
// update read, in one fixed order, so that the terms that read and write members share one
// layout. Plain data: the searches copy an evaluation before a move and drop the copy after it,
// so copying must be member-wise and cheap, and nothing here may own memory.
//
// Only the record and the counting helpers exist so far; construction from a position, the
// update after a move and the value are still to come.
struct ProgressEval {
  static constexpr int NOT_COMPUTED = 250000001;

  PiecePairMaterialTerm pairTerm;
  KingRelativeTerm kingRelativeTerm;
  KingAreaProgressWithControl progressRecord;
  int kingAreaDefense[2] = {0, 0};
  int pawnsInHand[2] = {0, 0};
  int lancesInHand[2] = {0, 0};
  int knightsInHand[2] = {0, 0};
  int pawnCount[2] = {0, 0};
  int goldCount[2] = {0, 0};
  PieceMask pinnedPieces[2];
  // [player][UL..DR as the owner sees them]: the pieces in hand that step that way.
  int handDirectionCount[2][8] = {};
  int featureValue = 0;
  int kingSafetyValue = 0;
  int blackMajorCount = 0;
  int kingAreaValue[2] = {0, 0};
  int rookMobility = 0;
  int bishopMobility = 0;
  int lanceMobility = 0;
  int cachedValue = NOT_COMPUTED;

  bool operator==(const ProgressEval&) const = default;
};

// For each of the eight one-step directions (UL..DR, seen from p), how many of p's pieces in
// hand move one step that way: rooks, bishops, golds, silvers and lances by their moves; pawns
// and knights count nowhere.
void countHandDirections(const state::NumEffectState& state, Player p, int counts[8]);

}  // namespace zuk::eval

#endif

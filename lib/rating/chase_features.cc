/*
 * Rates moves that attack the piece the opponent just moved. chaseKind decides whether the move
 * chases it and how that piece arrived. Chase tests one combination by comparison, while
 * ChaseGroup computes the same combination as an index from the kind, the chased type, and a slot
 * for the chasing type and drop.
 */
#include "rating/chase_features.h"

#include "core/ptype_table.h"
#include "rating/move_rating_context.h"
#include "rating/piece_reach.h"
#include "state/num_effect_state.h"

#include <string>

namespace zuk::rating {

namespace {

constexpr int FEATURES_PER_TARGET = 22;
constexpr int FEATURES_PER_KIND = 14 * FEATURES_PER_TARGET;
constexpr char KIND_LETTERS[4] = {'c', 'd', 'e', 'e'};

// Slots follow the inner loop of ChaseGroup. Promoted types take slots from 0 up in type order,
// one each. Basic types start at 6 from KING, each with a board-move slot and then a drop slot, so
// a basic type k steps after KING gets 6 + 2k, or 7 + 2k when dropped.
int slotOf(Ptype self, bool drop) {
  if (isPromoted(self)) return self - PTYPE_PIECE_MIN;
  return 6 + 2 * (self - KING) + (drop ? 1 : 0);
}

std::string chaseName(Ptype self, Ptype target, bool drop, int type) {
  return std::string(PtypeTable::csaName(self)) + (drop ? "d" : "m") + ">" + PtypeTable::csaName(target) +
         KIND_LETTERS[type];
}

}  // namespace

int chaseKind(const state::NumEffectState& state, Move move, const MoveRatingContext& context) {
  const Move last = context.history.lastMove();
  const Position chased = last.to();
  // A last move whose destination reads as the piece stand chases nothing.
  if (chased.isPieceStand()) return -1;
  if (!pieceReaches(state, move.ptypeO(), move.to(), chased)) return -1;
  // Capture is tested first, so a capturing last move is never counted as an escape, even when its
  // origin was attacked.
  if (last.isCapture()) return CHASE_AFTER_CAPTURE;
  if (last.isDrop()) return CHASE_AFTER_DROP;
  return state.hasEffectAt(state.turn(), last.from()) ? CHASE_AFTER_ESCAPE : CHASE_AFTER_OTHER;
}

Chase::Chase(Ptype self, Ptype target, bool drop, int type)
    : Feature(chaseName(self, target, drop, type)), self_(self), target_(target), drop_(drop), type_(type) {}

bool Chase::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  if (move.ptype() != self_ || move.isDrop() != drop_) return false;
  if (context.history.lastMove().ptype() != target_) return false;
  return chaseKind(state, move, context) == type_;
}

ChaseGroup::ChaseGroup() : Group("Chase") {
  for (int type = 0; type < 4; ++type) {
    for (int target = PTYPE_PIECE_MIN; target <= PTYPE_MAX; ++target) {
      for (int self = PTYPE_PIECE_MIN; self <= PTYPE_MAX; ++self) {
        const Ptype s = static_cast<Ptype>(self), t = static_cast<Ptype>(target);
        push_back(new Chase(s, t, false, type));
        if (isBasic(s)) push_back(new Chase(s, t, true, type));
      }
    }
  }
}

void ChaseGroup::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int ChaseGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  const int kind = chaseKind(state, move, context);
  if (kind < 0) return -1;
  const Ptype target = context.history.lastMove().ptype();
  // For example, kind 2, a chased type three past PTYPE_PIECE_MIN and slot 11 give 308 x 2 + 22 x
  // 3 + 11 = 693.
  return FEATURES_PER_KIND * kind + FEATURES_PER_TARGET * (target - PTYPE_PIECE_MIN) +
         slotOf(move.ptype(), move.isDrop());
}

}  // namespace zuk::rating

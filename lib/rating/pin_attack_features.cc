/*
 * Rates moves that newly attack a pinned piece, of either side. isPinAttackSafe rejects
 * destinations an unpinned opponent piece can take. attacksPinnedPiece decides the attack itself
 * through pieceReaches. Both the single PinAttack features and the group's computed index go
 * through these two tests, with the pinned masks and the progress class taken from the context.
 */
#include "rating/pin_attack_features.h"

#include "core/ptype_table.h"
#include "rating/move_rating_context.h"
#include "rating/piece_reach.h"
#include "state/num_effect_state.h"

#include <string>

namespace zuk::rating {

namespace {

constexpr int BANDS = MoveRatingContext::PROGRESS_CLASSES;
// Count of piece types from PTYPE_PIECE_MIN to PTYPE_MAX, the length of the inner pinned-type axis
// of the group index.
constexpr int TYPES = PTYPE_MAX - PTYPE_PIECE_MIN + 1;

// The first pinned piece in the mask, by increasing number, that the move newly attacks; its
// type, or PTYPE_EMPTY.
Ptype firstAttackedPinnedType(const state::NumEffectState& state, Move move, PieceMask pinned) {
  for (PieceMask rest = pinned; rest.any();) {
    const int number = rest.takeOneBit();
    if (attacksPinnedPiece(state, move, number)) return state.pieceWord(number).ptype();
  }
  return PTYPE_EMPTY;
}

}  // namespace

bool isPinAttackSafe(const state::NumEffectState& state, Move move, PieceMask opponentPinned) {
  const Player opponent = alt(move.player());
  const Position to = move.to();
  const int pinnedAttackers = (state.effectSet(to) & opponentPinned).countBit();
  // Pinned attackers are subtracted from the opponent's count: two attackers with one pinned
  // leaves 1 and fails, a single pinned attacker leaves 0 and passes.
  return state.countEffect(opponent, to) - pinnedAttackers <= 0;
}

bool attacksPinnedPiece(const state::NumEffectState& state, Move move, int pinnedNumber) {
  const Position square = state.pieceWord(pinnedNumber).square();
  if (!pieceReaches(state, move.ptypeO(), move.to(), square)) return false;
  // A drop has no origin, so any reach counts as new.
  if (move.isDrop()) return true;
  // Before the move the piece still stands on from, so its existing effect tells whether the
  // attack was already there.
  return !state.hasEffectByNumber(state.boardWord(move.from()).number(), square);
}

PinAttack::PinAttack(bool opponentPinned, Ptype moved, Ptype pinned)
    : Feature(std::string(PtypeTable::csaName(moved)) + ">" + PtypeTable::csaName(pinned) +
              (opponentPinned ? "!" : "=")),
      opponentPinned_(opponentPinned),
      moved_(moved),
      pinned_(pinned) {}

bool PinAttack::match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  // Safety is always judged against the opponent's pinned pieces, even when the feature is about
  // the mover's own.
  if (move.ptype() != moved_ || !isPinAttackSafe(state, move, context.opPinned)) return false;
  for (PieceMask rest = opponentPinned_ ? context.opPinned : context.myPinned; rest.any();) {
    const int number = rest.takeOneBit();
    if (state.pieceWord(number).ptype() == pinned_ && attacksPinnedPiece(state, move, number)) return true;
  }
  return false;
}

PinGroup::PinGroup() : Group("PinAttack") {
  for (int moved = PTYPE_PIECE_MIN; moved <= PTYPE_MAX; ++moved) {
    for (int pinned = PTYPE_PIECE_MIN; pinned <= PTYPE_MAX; ++pinned) {
      // This order must match findMatch: moved type outer, pinned type inner, the opponent's block
      // before the own one, then one copy per progress class.
      for (const bool opponentPinned : {true, false})
        for (int band = 0; band < BANDS; ++band)
          push_back(new PinAttack(opponentPinned, static_cast<Ptype>(moved), static_cast<Ptype>(pinned)));
    }
  }
}

void PinGroup::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showTopN(os, nameWidth, range, weights, 3);
}

int PinGroup::findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const {
  if (!isPinAttackSafe(state, move, context.opPinned)) return -1;
  int own = 0;
  Ptype pinned = firstAttackedPinnedType(state, move, context.opPinned);
  // The opponent's pinned pieces take precedence; the mover's own are tried only when none of the
  // opponent's is attacked.
  if (pinned == PTYPE_EMPTY) {
    pinned = firstAttackedPinnedType(state, move, context.myPinned);
    if (pinned == PTYPE_EMPTY) return -1;
    own = BANDS;
  }
  const int pair = (move.ptype() - PTYPE_PIECE_MIN) * TYPES + (pinned - PTYPE_PIECE_MIN);
  // With eight classes, a pair 0 move hitting an own pinned piece in class 3 gives 0*16 + 8 + 3 =
  // 11.
  return pair * 2 * BANDS + own + context.progressClass();
}

}  // namespace zuk::rating

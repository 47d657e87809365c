#ifndef ZUK_RATING_PIN_ATTACK_FEATURES_H
#define ZUK_RATING_PIN_ATTACK_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

namespace zuk::rating {

// A move that newly attacks a pinned piece: the opponent's (which cannot step away without
// exposing its king) or one of the mover's own. The destination must be safe from every
// opponent piece that is free to take: attacked by none, or by pinned opponent pieces only.
//
// A pinned piece on s qualifies when the moved piece, imagined on the destination with its type
// after the move, reaches s (in the position before the move), and, for a board move, the piece
// did not already attack s from its origin.

// The moved type `moved` attacks a qualifying pinned piece of the exact type `pinned` (a
// promoted piece is told apart from its basic type), the opponent's when `opponentPinned`, the
// mover's own otherwise. Named e.g. "HI>KA!" for the opponent's piece, "HI>KA=" for the own.
// A move may attack several pinned pieces, so several of these may hold; the group takes the
// opponent's first, each side's in increasing piece number.
class PinAttack : public Feature {
 public:
  PinAttack(bool opponentPinned, Ptype moved, Ptype pinned);
  bool opponentPinned() const { return opponentPinned_; }
  Ptype moved() const { return moved_; }
  Ptype pinned() const { return pinned_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  bool opponentPinned_;
  Ptype moved_;
  Ptype pinned_;
};

// "PinAttack": moved type outer, pinned type inner (2..15 each); per pair eight progress copies
// for an opponent's pinned piece, then eight for an own one.
class PinGroup : public Group {
 public:
  PinGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// No opponent piece attacks the destination except pinned ones.
bool isPinAttackSafe(const state::NumEffectState& state, Move move, PieceMask opponentPinned);
// Whether the moved piece newly attacks the pinned piece with this number.
bool attacksPinnedPiece(const state::NumEffectState& state, Move move, int pinnedNumber);

}  // namespace zuk::rating

#endif

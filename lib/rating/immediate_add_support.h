#ifndef ZUK_RATING_IMMEDIATE_ADD_SUPPORT_H
#define ZUK_RATING_IMMEDIATE_ADD_SUPPORT_H

#include "rating/feature.h"
#include "rating/group.h"

namespace zuk::rating {

// The move defends an own piece that the opponent's last-moved piece attacks: from its
// destination the moving piece attacks that piece's square (judged on the board before the
// move, so the origin still blocks a line through it). One feature per pair (type of the moving
// piece after the move, type of the last-moved piece after its move), eight progress copies
// each. Capturing the last-moved piece is not support.
class ImmediateAddSupport : public Feature {
 public:
  ImmediateAddSupport(Ptype self, Ptype attacker);
  Ptype self() const { return self_; }
  Ptype attacker() const { return attacker_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

  // (type after the move - 2) x 14 + (last-moved type - 2), or -1. For a last-moved lance,
  // bishop or rook it reads the attacked-piece mask instead of walking the lines.
  static int index(const state::NumEffectState& state, Move move, const MoveRatingContext& context);
  // The two ways index finds the supported pieces, open for checking that they agree: walking the
  // last-moved piece's squares, and going through the mover's attacked pieces.
  static int indexByWalk(const state::NumEffectState& state, Move move, const MoveRatingContext& context);
  static int indexByAttackedPieces(const state::NumEffectState& state, Move move, const MoveRatingContext& context);

 private:
  Ptype self_;
  Ptype attacker_;
};

// "ImmediateAddSupport": index x 8 + progress class, or -1.
class ImmediateAddSupportGroup : public Group {
 public:
  ImmediateAddSupportGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

}  // namespace zuk::rating

#endif

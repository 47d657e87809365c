#ifndef ZUK_RATING_EFFECT_FEATURES_H
#define ZUK_RATING_EFFECT_FEATURES_H

#include "rating/count_effect2.h"
#include "rating/feature.h"
#include "rating/group.h"

namespace zuk::rating {

// How the two sides cover the squares a move leaves and enters, and three small patterns of
// piece play: the counts on the origin (FromEffect), the cheapest opponent attacker of the moving
// piece where it stands (PtypeAttacked), whether the mover already covers the destination
// (ToSupported), a pawn drop on the file of a pawn just taken (PawnAttack), an early rook move
// in front of the opponent's rook (RookDefense), and a lance drop the opponent can block with a
// pawn drop (BadLance).

class FromEffect : public Feature, public CountEffect2 {
 public:
  FromEffect(int attack, int defense);
  using Feature::name;
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

class PtypeAttacked : public Feature {
 public:
  PtypeAttacked(Ptype ptype, Ptype attacker);
  Ptype ptype() const { return ptype_; }
  Ptype attacker() const { return attacker_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype ptype_;
  Ptype attacker_;
};

class ToSupported : public Feature {
 public:
  ToSupported() : Feature("TS") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

class PawnAttack : public Feature {
 public:
  PawnAttack() : Feature("PA") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

class RookDefense : public Feature {
 public:
  RookDefense() : Feature("RookDefense") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

class BadLance : public Feature {
 public:
  explicit BadLance(bool strong) : Feature(strong ? "StrongBadLance" : "WeakBadLance"), strong_(strong) {}
  bool strong() const { return strong_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  bool strong_;
};

// The type the moving piece has on its origin (the unpromoted type of a promoting move).
Ptype typeBeforeMove(Move move);
// The type of the cheapest opponent attacker of the square; PTYPE_EMPTY when none.
Ptype cheapestOpponentAttacker(const state::NumEffectState& state, Position square, Player mover);
// For a lance drop the opponent can block with a pawn drop: whether the opponent attacks the
// square in front (1) or not (0); -1 for any other move.
int badLanceStrength(const state::NumEffectState& state, Move move);

// "FromEffect": count class of the origin x 8 + progress class; -1 for a drop.
class FromEffectGroup : public Group {
 public:
  FromEffectGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "PtypeAttacked": ((type before the move - 2) x 16 + attacker type) x 8 + progress class.
class PtypeAttackedGroup : public Group {
 public:
  PtypeAttackedGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "ToSupported": eight TS, one per progress class.
class ToSupportedGroup : public Group {
 public:
  ToSupportedGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "PawnAttack": eight PA, one per progress class.
class PawnAttackGroup : public Group {
 public:
  PawnAttackGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// "BadLance": WeakBadLance, StrongBadLance.
class BadLanceGroup : public Group {
 public:
  BadLanceGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

}  // namespace zuk::rating

#endif

#ifndef ZUK_RATING_KING8_FEATURES_H
#define ZUK_RATING_KING8_FEATURES_H

#include "rating/count_effect2.h"
#include "rating/feature.h"
#include "rating/group.h"

#include <string>

namespace zuk::rating {

// What a move does to the squares around a king (its 3x3 block). AttackKing8: the square of the
// opponent king's block that the moved piece newly reaches from its destination, what stands
// there and how each side covers it. DefenseKing8: whether the move brings the king, a piece
// next to the king, a piece away from beside it, cover of the king's block, or a piece onto the
// line of an opponent long piece aimed at the block, split by the own king's danger count.
// Without the king concerned neither group has a feature for the move.

// The square of the king's block that a piece of this kind standing on `from` reaches: `from`
// itself when a step (or a line's first step) lands in the block, else the first block square
// along its line when the line to it is open on the board; the piece stand when none.
Position reachedKingBlockSquare(const state::NumEffectState& state, PtypeO piece, Position from, Position king);
// Whether two squares are neighbours (not equal).
bool isNeighbour(Position a, Position b);

class AttackKing8 : public Feature, public CountEffect2 {
 public:
  using Feature::name;
  AttackKing8(int attack, int defense, Ptype ptype, Ptype target, bool sameOwner);
  Ptype ptype() const { return ptype_; }
  Ptype target() const { return target_; }
  bool sameOwner() const { return sameOwner_; }
  // CSA code of the moved type, "-", CSA code of the target, "=" or "!".
  static std::string name(Ptype ptype, Ptype target, bool sameOwner);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype ptype_;
  Ptype target_;
  bool sameOwner_;
};

class DefenseKing8 : public Feature {
 public:
  using Feature::name;
  DefenseKing8(Ptype ptype, bool drop, int danger);
  Ptype ptype() const { return ptype_; }
  bool drop() const { return drop_; }
  int danger() const { return danger_; }
  // CSA code, "-", "d" or "m", the danger digit.
  static std::string name(Ptype ptype, bool drop, int danger);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype ptype_;
  bool drop_;
  int danger_;
};

// "AttackKing8": ((count class x 14 + type - 2) x 29 + target slot) x 8 + progress class.
class AttackKing8Group : public Group {
 public:
  AttackKing8Group();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "DefenseKing8": ((danger x 14 + type - 2) x 2 + board move) x 8 + progress class.
class DefenseKing8Group : public Group {
 public:
  DefenseKing8Group();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

}  // namespace zuk::rating

#endif

#ifndef ZUK_RATING_PATTERN_FEATURES_H
#define ZUK_RATING_PATTERN_FEATURES_H

#include "core/direction.h"
#include "rating/count_effect2.h"
#include "rating/feature.h"
#include "rating/group.h"

#include <cstdint>
#include <string>

namespace zuk::rating {

// The near surroundings of a move's destination: the square one step (or two steps) away in a
// fixed direction as the mover sees the board, what stands there (a piece of the mover or of
// the opponent, nothing, or the edge; the origin of a board move counts as empty) and how each
// side covers it, with the type of the moving piece. Every move matches exactly one feature of
// a pattern group, which the group finds by arithmetic; the counts go through the context's
// per-square caches so that the fifteen groups compute each square's counts once.

// No second direction.
inline constexpr Direction NO_SECOND_DIRECTION = LONG_UL;

// The target square for the mover: destination plus the first step, plus the second when the
// first lands on the board. Off-board results are cells of the board array's border.
Position patternTarget(Position to, Player mover, Direction direction, Direction direction2);

class Pattern : public Feature, public CountEffect2 {
 public:
  using Feature::name;
  Pattern(int attack, int defense, Direction direction, Direction direction2, Ptype ptype, Ptype target,
          bool sameOwner);
  Direction direction() const { return direction_; }
  Direction direction2() const { return direction2_; }
  Ptype ptype() const { return ptype_; }
  Ptype target() const { return target_; }
  bool sameOwner() const { return sameOwner_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Direction direction_;
  Direction direction2_;
  Ptype ptype_;
  Ptype target_;
  bool sameOwner_;
};

// "Pattern" + direction names: 420 x count class + 30 x (moved type - 2) + target value, the
// target value 2 x (type - 2) (+1 for the opponent's piece), 28 empty, 29 edge.
class PatternGroup : public Group {
 public:
  static constexpr int SIZE = 3780;

  explicit PatternGroup(Direction direction, Direction direction2 = NO_SECOND_DIRECTION);
  Direction direction() const { return direction_; }
  Direction direction2() const { return direction2_; }
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  Direction direction_;
  Direction direction2_;
  // Target squares by destination, BLACK's then WHITE's; 0 off the board.
  std::uint8_t targets_[2][Position::SIZE];
};

}  // namespace zuk::rating

#endif

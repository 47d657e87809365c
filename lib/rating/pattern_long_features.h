#ifndef ZUK_RATING_PATTERN_LONG_FEATURES_H
#define ZUK_RATING_PATTERN_LONG_FEATURES_H

#include "core/direction.h"
#include "rating/count_effect2.h"
#include "rating/feature.h"
#include "rating/group.h"

#include <string>

namespace zuk::rating {

// Looks along a line through a move's destination up to the first piece on it. PatternLong: a
// moving rook, bishop (promoted or not) or lance along one of the lines it will command, what
// ends the line, the counts there and whether the piece could promote going there.
// PatternLong2: the first piece on that line only (or the edge). PatternBlock: the line of the
// lowest-numbered opponent lance, bishop or rook of a kind that attacks the destination, which
// the moving piece now blocks, and what it shields behind it.

// What ends a line: the piece word (PIECE_EMPTY for an empty run to the edge, PIECE_EDGE when
// the board ends right after the start) and the square (the last empty square of a run).
struct LineEnd {
  Piece piece;
  Position square;
};

// From the destination in the direction as the mover sees it; the moving piece met on its
// origin is passed over, the walk going on from the origin.
LineEnd findLineEnd(const state::NumEffectState& state, Move move, Direction direction);
// The same without passing over the origin and without empty runs: the first piece or the edge.
LineEnd findPlainLineEnd(const state::NumEffectState& state, Move move, Direction direction);
// Behind the destination on the line of the opponent's lowest-numbered attacker of the kind
// (LANCE: unpromoted only); the edge with square 0 when there is none.
LineEnd findBlockedLineEnd(const state::NumEffectState& state, Move move, Ptype attackerKind);

// The line of each moving kind in a group of index 0..3 (rooks and the lance: U, L, D, R;
// bishops: UL, DL, DR, UR).
Direction longPatternDirection(Ptype moving, int index);

class PatternLong : public Feature, public CountEffect2 {
 public:
  using Feature::name;
  PatternLong(Direction direction, Ptype ptype, int attack, int defense, Ptype target, bool promotable, bool sameOwner);
  Direction direction() const { return direction_; }
  Ptype ptype() const { return ptype_; }
  Ptype target() const { return target_; }
  bool promotable() const { return promotable_; }
  bool sameOwner() const { return sameOwner_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Direction direction_;
  Ptype ptype_;
  Ptype target_;
  bool promotable_;
  bool sameOwner_;
};

class PatternLong2 : public Feature {
 public:
  PatternLong2(Direction direction, Ptype ptype, Ptype target, bool sameOwner);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Direction direction_;
  Ptype ptype_;
  Ptype target_;
  bool sameOwner_;
};

class PatternBlock : public Feature, public CountEffect2 {
 public:
  using Feature::name;
  PatternBlock(Ptype ptype, Ptype attacker, int attack, int defense, Ptype target, bool promotable, bool sameOwner);
  Ptype attacker() const { return attacker_; }
  bool promotable() const { return promotable_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype ptype_;
  Ptype attacker_;
  Ptype target_;
  bool promotable_;
  bool sameOwner_;
};

// "PatLong<index>": blocks of 523 for ROOK, PROOK, BISHOP, PBISHOP (and LANCE for index 0).
class PatternLongGroup : public Group {
 public:
  explicit PatternLongGroup(int index);
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  int index_;
};

// "PatLong2<index>": blocks of 29 in the same order.
class PatternLongGroup2 : public Group {
 public:
  explicit PatternLongGroup2(int index);
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  int index_;
};

// "PatternBlock<CSA code of the attacker kind>": 522 x (moving type - 2) + 58 x count class +
// the target offset.
class PatternBlockGroup : public Group {
 public:
  explicit PatternBlockGroup(Ptype attackerKind);
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype attacker_;
};

}  // namespace zuk::rating

#endif

#ifndef ZUK_RATING_CHASE_FEATURES_H
#define ZUK_RATING_CHASE_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

namespace zuk::rating {

// A move that attacks the piece the opponent has just moved: the moved piece, imagined on the
// destination with its type after the move, reaches the last move's destination (in the
// position before the move; a move onto that square itself reaches nothing there). The
// features tell apart the mover's type and whether it is dropped, the chased piece's type after
// its move, and how the opponent's last move was made.

// How the opponent's last move was made, tested in this order.
enum ChaseKind : int {
  CHASE_AFTER_CAPTURE = 0,
  CHASE_AFTER_DROP = 1,
  CHASE_AFTER_ESCAPE = 2,  // a board move away from a square the side to move attacks
  CHASE_AFTER_OTHER = 3,
};

class Chase : public Feature {
 public:
  // self: the chasing piece's type after the move; target: the chased piece's type; drop: the
  // chase is a drop; type: the ChaseKind of the opponent's last move. Named e.g. "HIm>FUc":
  // self, "d" for a drop or "m", ">", target, then "c", "d" or "e" (kinds 2 and 3 share "e").
  Chase(Ptype self, Ptype target, bool drop, int type);
  Ptype self() const { return self_; }
  Ptype target() const { return target_; }
  bool drop() const { return drop_; }
  int type() const { return type_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype self_;
  Ptype target_;
  bool drop_;
  int type_;
};

// "Chase": 1232 features, kind outer, chased type 2..15, chasing type 2..15 inner; a promoted
// chasing type has one feature (board move), a basic one two (board move, then drop; the king's
// drop feature never matches), 22 per (kind, chased type). Index
// 308 x kind + 22 x (chased - 2) + slot of the chasing type and drop.
class ChaseGroup : public Group {
 public:
  ChaseGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// The ChaseKind of the opponent's last move when the move chases it, else -1.
int chaseKind(const state::NumEffectState& state, Move move, const MoveRatingContext& context);

}  // namespace zuk::rating

#endif

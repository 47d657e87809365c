#ifndef ZUK_RATING_ESCAPE_FEATURES_H
#define ZUK_RATING_ESCAPE_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

namespace zuk::rating {

// How a move answers a threat: which piece answers a check (KingEscape), a piece leaving the
// square that the opponent's last move attacks (ImmediateEscape), and the king stepping away
// while one of its own pieces is pinned (EscapePin). Each group computes its index from the move
// word, the context and one table look-up; each feature's own test repeats the group's test for
// its parameters, so the two can be checked against each other.
//
// Types are the moved piece's type after the move (a promotion gives the promoted type) and the
// opponent's last-moved piece's type after its move.

// In check (the side to move has a king on the board that the opponent attacks), the moved type
// t. Rated in check, which is what it is for.
class KingEscape : public Feature {
 public:
  explicit KingEscape(Ptype moved);
  Ptype moved() const { return moved_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  Ptype moved_;
};

// A board move of type `moved` from a square that the piece of type `attacker` just moved by the
// opponent reaches from its destination (the opponent's last move, read from the context's
// history; no last move, or a pass, matches nothing). Named e.g. "GI<KA".
class ImmediateEscape : public Feature {
 public:
  ImmediateEscape(Ptype moved, Ptype attacker);
  Ptype moved() const { return moved_; }
  Ptype attacker() const { return attacker_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype moved_;
  Ptype attacker_;
};

// A king move while one of the mover's pieces of the basic type `pinned` (GOLD .. ROOK; a
// promoted piece counts as its basic type) is pinned. Several of these may hold for one move;
// the group takes the first type in GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK order.
class EscapePin : public Feature {
 public:
  explicit EscapePin(Ptype pinned);
  Ptype pinned() const { return pinned_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  Ptype pinned_;
};

// "KingEscape": one feature per moved type 2..15; index moved type - 2 in check, else -1.
class KingEscapeGroup : public Group {
 public:
  KingEscapeGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "ImmediateEscape": moved type outer, attacker type inner (2..15 each), eight progress copies
// of each pair.
class ImmediateEscapeGroup : public Group {
 public:
  ImmediateEscapeGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// "EscapePin": eight progress copies of each pinned type GOLD .. ROOK.
class EscapePinGroup : public Group {
 public:
  EscapePinGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// The tests the groups and features share.
//
// Whether the side to move has a king on the board that the opponent attacks.
bool isSideToMoveInCheck(const state::NumEffectState& state);
// The type of the opponent piece that the last move of the context moved and that reaches the
// origin of the board move, or PTYPE_EMPTY when there is none.
Ptype immediateEscapeAttacker(const state::NumEffectState& state, Move move, const MoveRatingContext& context);
// The first type of GOLD, PAWN, LANCE, KNIGHT, SILVER, BISHOP, ROOK with a piece in the mask,
// or PTYPE_EMPTY.
Ptype firstPinnedType(PieceMask pinned);

}  // namespace zuk::rating

#endif

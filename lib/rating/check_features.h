#ifndef ZUK_RATING_CHECK_FEATURES_H
#define ZUK_RATING_CHECK_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

namespace zuk::rating {

// How a move relates to the long lines and to the opponent king: whether it gives check and of
// which kind (Check), whose long-range pieces bear on the square it leaves (Open) and on the
// square it reaches (Block). Every test reads the position before the move; all three groups
// are rated in check too.

// The kind of check a move gives: 0 "Di" direct check (a drop, or from a square no lance,
// bishop or rook of the mover backs), 1 "DO" direct check from a backed square, 2 "OC"
// discovered check only, 3 "Bo" direct and discovered; -1 for no check (and when the opponent
// has no king).
int checkProperty(const state::NumEffectState& state, Move move);
// How many of the player's long kinds bear on the square: a rook (promoted or not), a bishop
// (promoted or not), and an unpromoted lance, the lance counting only when the lowest-numbered
// of the player's lances bearing on the square is unpromoted. 0..3.
int lineCount(const state::NumEffectState& state, Player player, Position square);
// 2 when one of the player's bishops bears on the square, plus 1 when one of its lances or
// rooks does (promoted or not). 0..3.
int openCode(const state::NumEffectState& state, Player player, Position square);

class Check : public Feature {
 public:
  explicit Check(int property);
  int property() const { return property_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  int property_;
};

// 4 x the mover's open code + the opponent's, on the origin; a drop matches none.
class Open : public Feature {
 public:
  explicit Open(int property);
  int property() const { return property_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  int property_;
};

// The mover's and the opponent's line counts on the destination.
class Block : public Feature {
 public:
  Block(int ownCount, int opponentCount);
  int ownCount() const { return ownCount_; }
  int opponentCount() const { return opponentCount_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  int ownCount_;
  int opponentCount_;
};

// "Check": eight progress copies of each kind; 8 x kind + progress class, negative without check.
class CheckGroup : public Group {
 public:
  CheckGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "Open": Open00 to Open33 by code.
class OpenGroup : public Group {
 public:
  OpenGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "Block": B00 to B33, the mover's count outer.
class BlockGroup : public Group {
 public:
  BlockGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

}  // namespace zuk::rating

#endif

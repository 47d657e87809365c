#ifndef ZUK_RATING_POSITION_FEATURES_H
#define ZUK_RATING_POSITION_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

#include <string>

namespace zuk::rating {

// Where a move goes: the destination's file folded about the centre file (PositionX) and its
// rank seen from the mover (PositionY), and the file distance (RelativeKingX) and rank
// difference (RelativeKingY) of destination and origin from a king, the opponent's for the
// attack groups and the mover's own for the defence groups. Every feature is split by the piece
// type after the move and (for the position groups) drop or board move, and each exists in
// eight copies, one per progress class, which only the group's index tells apart. The groups
// compute their index from the move word; they never search their features.

// 21 piece slots per file or rank value: promoted kinds and the king by board move only, gold
// and the unpromoted kinds by board move, then by drop.
int positionPieceSlot(Ptype ptype, bool drop);

// The piece type after the move and whether it is a drop.
class DropPtype {
 public:
  DropPtype(Ptype ptype, bool drop) : ptype_(ptype), drop_(drop) {}
  Ptype ptype() const { return ptype_; }
  bool drop() const { return drop_; }
  bool matchDropPtype(Move move) const { return move.ptype() == ptype_ && move.isDrop() == drop_; }

 private:
  Ptype ptype_;
  bool drop_;
};

class PositionX : public Feature, public DropPtype {
 public:
  using Feature::name;
  PositionX(Ptype ptype, bool drop, int x);
  int x() const { return x_; }
  // "PX", x, "-".
  static std::string name(int x);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  int x_;
};

class PositionY : public Feature, public DropPtype {
 public:
  using Feature::name;
  PositionY(Ptype ptype, bool drop, int y);
  int y() const { return y_; }
  // "PY", y, "-".
  static std::string name(int y);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  int y_;
};

// Destination distance x (0..8) and origin distance oldX (0..8, 9 for a drop) in files from the
// measured king. Without that king on the board no feature holds.
class RelativeKingX : public Feature {
 public:
  using Feature::name;
  RelativeKingX(int x, int oldX, Ptype ptype, bool attack);
  int x() const { return x_; }
  int oldX() const { return oldX_; }
  Ptype ptype() const { return ptype_; }
  bool attack() const { return attack_; }
  // "X", "d" for a drop or oldX and "->", then x and the CSA code; attack is not written.
  static std::string name(int x, int oldX, bool attack, Ptype ptype);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  int x_;
  int oldX_;
  Ptype ptype_;
  bool attack_;
};

// Destination difference y (-8..8) and origin difference oldY (-8..8, 9 for a drop) in ranks
// from the measured king, negative toward the far side as the mover sees the board.
class RelativeKingY : public Feature {
 public:
  using Feature::name;
  RelativeKingY(int y, int oldY, Ptype ptype, bool attack);
  int y() const { return y_; }
  int oldY() const { return oldY_; }
  Ptype ptype() const { return ptype_; }
  bool attack() const { return attack_; }
  static std::string name(int y, int oldY, bool attack, Ptype ptype);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  int y_;
  int oldY_;
  Ptype ptype_;
  bool attack_;
};

// "PositionX": (folded file - 1) x 168 + slot x 8 + progress class.
class PositionXGroup : public Group {
 public:
  PositionXGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "PositionY": (rank seen from the mover - 1) x 168 + slot x 8 + progress class.
class PositionYGroup : public Group {
 public:
  PositionYGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }
};

// "KingRelAX" / "KingRelDX": ((x x 10 + oldX) x 14 + type - 2) x 8 + progress class; -1
// without the measured king.
class RelativeKingXGroup : public Group {
 public:
  explicit RelativeKingXGroup(bool attack);
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  bool attack_;
};

// "KingRelAY" / "KingRelDY": (((y + 8) x 18 + oldY + 8) x 14 + type - 2) x 8 + progress class;
// -1 without the measured king.
class RelativeKingYGroup : public Group {
 public:
  explicit RelativeKingYGroup(bool attack);
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
  bool effectiveInCheck() const override { return true; }

 private:
  bool attack_;
};

}  // namespace zuk::rating

#endif

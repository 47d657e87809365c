#ifndef ZUK_RATING_KARANARI_FEATURES_H
#define ZUK_RATING_KARANARI_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

namespace zuk::rating {

// The quiet promotion of a rook or bishop that already stands in the promotion zone: a promotion
// that gains nothing but itself. The move must capture nothing, start inside the mover's zone,
// and must not make the promoted piece newly reach the 3x3 block around the opponent king (a
// promotion that brings a new attack on the king's neighbourhood is something else). A bishop
// that promotes on its way out of the zone onto a square next to its own king is left out too.
//
// Without an opponent king on the board no move matches: the block test needs the king.

class Karanari : public Feature {
 public:
  // bishop: the promoting piece is a bishop (a rook otherwise); destinationInZone: the move
  // ends inside the mover's promotion zone. Named "Bishop" or "Rook".
  Karanari(bool bishop, bool destinationInZone);
  bool bishop() const { return bishop_; }
  bool destinationInZone() const { return destinationInZone_; }
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  bool bishop_;
  bool destinationInZone_;
};

// "Karanari": Rook in the zone, Rook out of it, Bishop in the zone, Bishop out of it.
class KaranariGroup : public Group {
 public:
  KaranariGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// The index of KaranariGroup (0..3), or -1.
int karanariIndex(const state::NumEffectState& state, Move move);

}  // namespace zuk::rating

#endif

#ifndef ZUK_RATING_BIGRAM_FEATURES_H
#define ZUK_RATING_BIGRAM_FEATURES_H

#include "rating/feature.h"
#include "rating/group.h"

#include <cstdint>
#include <string>

namespace zuk::rating {

// Two moves closing in on the opponent king: where an earlier move (the opponent's last move, or
// the mover's previous move) landed and where the rated move lands, both within the 5x5 squares
// around the opponent king, with a coarse class of the king's file or rank. Only the two
// destinations, the players of the two moves and the king's square count.

// The bigram index (cell of the earlier move x 25 + cell of the rated move) x 5 + king class,
// or -1: too little history, a pass or sentinel as the earlier move, a destination more than two
// files or ranks from the king, or no opponent king on the board.
int bigramIndex(const state::NumEffectState& state, Move move, const MoveRatingContext& context, int earlierMove,
                bool fileAxis);

class BigramAttack : public Feature {
 public:
  BigramAttack(int number, int dx1, int dy1, int dx2, int dy2, int kingClass, std::uint8_t earlierMove, bool fileAxis);
  int number() const { return number_; }
  // "BA(dx1,dy1)(dx2,dy2)", "=" (previous own move) or "!" (last move), "X" or "Y", king class.
  static std::string makeName(int dx1, int dy1, int dx2, int dy2, int kingClass, std::uint8_t earlierMove,
                              bool fileAxis);
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  int number_;
  std::uint8_t earlierMove_;
  bool fileAxis_;
};

// "BigramA" + "=" or "!" + "X" or "Y": the 3125 features in bigram-index order.
class BigramAttackGroup : public Group {
 public:
  // earlierMove: 0 the last move, 1 the mover's previous move.
  BigramAttackGroup(std::uint8_t earlierMove, bool fileAxis);
  static std::string makeName(std::uint8_t earlierMove, bool fileAxis);
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;

 private:
  std::uint8_t earlierMove_;
  bool fileAxis_;
};

}  // namespace zuk::rating

#endif

#ifndef ZUK_RATING_COUNT_EFFECT2_H
#define ZUK_RATING_COUNT_EFFECT2_H

#include "core/basic_type.h"

#include <string>

namespace zuk::state {
class NumEffectState;
}

namespace zuk::rating {

class MoveRatingContext;

// How strongly each side covers a square, in three steps (none, one, two or more), as the
// king-neighbourhood, pattern and effect features see it: pinned attackers do not count, and a
// lone attacker with another piece of its side behind it on the same line counts as two. The
// side to move's count is the attack, its opponent's the defense; attack x 3 + defense is the
// square's count class (0..8).
//
// Features that describe a square by these counts derive from this base, which holds the two
// counts they require.
class CountEffect2 {
 public:
  CountEffect2(int attack, int defense) : attack_(attack), defense_(defense) {}

  int attack() const { return attack_; }
  int defense() const { return defense_; }
  // Whether the square's counts, computed afresh, are the feature's. A square off the board
  // has the counts 0 and 0.
  bool matchCounts(const state::NumEffectState& state, Position square, const MoveRatingContext& context) const;

  // The two counts as one digit each: "00" .. "22".
  static std::string name(int attack, int defense);
  // P's effective attackers of the square (on the board), 0..2.
  static int count(const state::NumEffectState& state, Position square, Player p, const MoveRatingContext& context);
  // attack x 3 + defense for the side to move, computed afresh; 0 off the board.
  static int countClass(const state::NumEffectState& state, Position square, const MoveRatingContext& context);
  // The same through the context's per-square cache, which it fills on first use.
  static int cachedCountClass(const state::NumEffectState& state, Position square, const MoveRatingContext& context);

 private:
  int attack_;
  int defense_;
};

// The CSA code of a piece type ("..", "XX", "TO" .. "HI"), from which feature names are built.
const std::string& csaCode(Ptype t);

}  // namespace zuk::rating

#endif

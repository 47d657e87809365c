#ifndef ZUK_TESTS_RATING_SCRIPTED_FEATURES_H
#define ZUK_TESTS_RATING_SCRIPTED_FEATURES_H

#include "rating/feature_set.h"
#include "rating/group.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace zuk::rating::test {

// A feature whose answer is fixed when it is built, whatever the move.
class FixedFeature : public Feature {
 public:
  FixedFeature(std::string name, bool matches, bool inCheck = false)
      : Feature(std::move(name)), matches_(matches), inCheck_(inCheck) {}
  bool match(const state::NumEffectState&, Move, const MoveRatingContext&) const override { return matches_; }
  bool effectiveInCheck() const override { return inCheck_; }

 private:
  bool matches_;
  bool inCheck_;
};

// A plain group of features named "<name>0", "<name>1", ..., of which the one at `matching`
// matches every move (none when negative).
inline std::unique_ptr<Group> fixedGroup(const std::string& name, int size, int matching, bool inCheck = false) {
  auto group = std::make_unique<Group>(name);
  for (int i = 0; i < size; ++i) group->push_back(new FixedFeature(name + std::to_string(i), i == matching, inCheck));
  return group;
}

// A feature set that registers what the test hands it.
class TestFeatureSet : public FeatureSet {
 public:
  using FeatureSet::add;
};

// The weight whose rating is exactly r: a little above 10^(r/400), so that truncation toward
// zero lands on r for either sign.
inline double weightForRating(int r) {
  return std::pow(10.0, (r + (r >= 0 ? 0.5 : -0.5)) / 400.0);
}

// A context for rating in the given position at a fixed progress.
inline MoveRatingContext contextAt(const state::NumEffectState& state, int progress = 0) {
  MoveRatingContext context;
  context.make(state, PieceMask(), PieceMask(), progress);
  return context;
}

}  // namespace zuk::rating::test

#endif

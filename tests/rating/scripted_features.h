#ifndef ZUK_TESTS_RATING_SCRIPTED_FEATURES_H
#define ZUK_TESTS_RATING_SCRIPTED_FEATURES_H

#include "rating/feature_set.h"
#include "rating/group.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"
#include "support/temporary_directory.h"

#include <cmath>
#include <functional>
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

// A group of `size` features whose selected index comes from a function of the move, so that
// tests reach every rule of the rating with exact values. Every evaluation is counted.
class ScriptedGroup : public Group {
 public:
  using Script = std::function<int(const state::NumEffectState&, Move)>;
  ScriptedGroup(const std::string& name, int size, Script script, bool inCheck = false, int* evaluations = nullptr)
      : Group(name), script_(std::move(script)), inCheck_(inCheck), evaluations_(evaluations) {
    for (int i = 0; i < size; ++i) push_back(new FixedFeature(name + std::to_string(i), false, inCheck));
  }
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext&) const override {
    if (evaluations_ != nullptr) ++*evaluations_;
    return script_(state, move);
  }
  bool effectiveInCheck() const override { return inCheck_; }

 private:
  Script script_;
  bool inCheck_;
  int* evaluations_;
};

// A group of one feature that every move selects (or none when `matches` is false).
inline std::unique_ptr<Group> alwaysGroup(const std::string& name, bool matches = true, bool inCheck = false,
                                          int* evaluations = nullptr) {
  return std::make_unique<ScriptedGroup>(
      name, 1, [matches](const state::NumEffectState&, Move) { return matches ? 0 : -1; }, inCheck, evaluations);
}

// A feature set that registers what the test hands it.
class TestFeatureSet : public FeatureSet {
 public:
  using FeatureSet::add;
};

// The weight whose rating is exactly r: a little above 10^(r/400), so that truncation toward
// zero lands on r for either sign.
inline double weightForRating(int r) { return std::pow(10.0, (r + (r >= 0 ? 0.5 : -0.5)) / 400.0); }

// A context for rating in the given position at a fixed progress.
inline MoveRatingContext contextAt(const state::NumEffectState& state, int progress = 0) {
  MoveRatingContext context;
  context.make(state, PieceMask(), PieceMask(), progress);
  return context;
}

// Loads the set from a temporary directory holding weights of 1 for every group and the given
// statistics file; the caller sets the weights it wants afterwards. Returns tryLoad's result.
inline bool loadStatistics(FeatureSet& set, const std::string& statistics) {
  zuk::test::TemporaryDirectory dir;
  for (int g = 0; g < set.groupCount(); ++g) {
    std::string ones;
    for (int i = 0; i < set.featureRange(g).size(); ++i) ones += "1\n";
    zuk::test::writeFile(dir.file(set.group(g).name() + ".txt"), ones);
  }
  zuk::test::writeFile(dir.file("statistics.txt"), statistics);
  return set.tryLoad(dir.path());
}

}  // namespace zuk::rating::test

#endif

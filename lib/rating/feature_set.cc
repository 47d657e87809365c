/*
 * Builds the feature set's registration lists and serves the simple readings of it. Every add
 * funnels into addCommon, which appends the group's feature pointers to the flat feature list and
 * records its in-check flag; the add that takes a registration also records whether the group is
 * normal and remembers a special group's index. addFinished must follow the last add: it sizes
 * weights and ratings and computes each group's feature range, which groupRating, annotate,
 * saveGroup and showGroup use to turn a group-local match index into a flat feature index.
 */
#include "rating/feature_set.h"

#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <cmath>
#include <ostream>
#include <sstream>
#include <utility>

namespace zuk::rating {

FeatureSet::FeatureSet() = default;
FeatureSet::~FeatureSet() = default;

void FeatureSet::add(std::unique_ptr<Group> group) { add(std::move(group), Registration::NORMAL); }

void FeatureSet::add(std::unique_ptr<Feature> feature) {
  // The name is read before the release, and a null feature gets an empty name, so the refusal
  // comes from push_back rather than from a dereference here.
  auto group = std::make_unique<Group>(feature ? feature->name() : std::string());
  // The group owns the feature from here on (and deletes it should the append fail); the owning
  // vector refuses a null pointer with its bad-pointer error.
  group->push_back(feature.release());
  add(std::move(group));
}

void FeatureSet::addCapture(std::unique_ptr<Group> group) { add(std::move(group), Registration::CAPTURE); }

void FeatureSet::addCheckmateIfCapture(std::unique_ptr<Group> group) {
  add(std::move(group), Registration::CHECKMATE_IF_CAPTURE);
}

void FeatureSet::addSendOff(std::unique_ptr<Group> group) { add(std::move(group), Registration::SEND_OFF); }

void FeatureSet::add(std::unique_ptr<Group> group, Registration registration) {
  // Taken before addCommon appends, so it is the new group's own position in groups_.
  const int index = groupCount();
  addCommon(std::move(group));
  // addCommon reserved this slot, so the push cannot fail, and normalGroups_ stays aligned index
  // for index with groups_.
  normalGroups_.push_back(registration == Registration::NORMAL);
  if (registration == Registration::CAPTURE) captureGroup_ = index;
  if (registration == Registration::CHECKMATE_IF_CAPTURE) checkmateIfCaptureGroup_ = index;
  if (registration == Registration::SEND_OFF) sendOffGroup_ = index;
}

void FeatureSet::addCommon(std::unique_ptr<Group> group) {
  // Make room first, so that a failure leaves the lists as they were and the group is destroyed.
  features_.reserve(features_.size() + group->size());
  groups_.reserve(groups_.size() + 1);
  effectiveInCheckFlags_.reserve(effectiveInCheckFlags_.size() + 1);
  normalGroups_.reserve(normalGroups_.size() + 1);
  for (const Feature& f : *group) features_.push_back(&f);
  effectiveInCheckFlags_.push_back(group->effectiveInCheck());
  groups_.push_back(std::move(group));
}

void FeatureSet::addFinished() {
  weights_.assign(features_.size(), 1.0);
  ratings_.assign(features_.size(), 1);
  featureRanges_.clear();
  // With groups of 3 and 2 features the ranges come out as {0,3} and {3,5}, matching the order in
  // which addCommon flattened the features.
  int first = 0;
  for (const auto& g : groups_) {
    const int last = first + static_cast<int>(g->size());
    featureRanges_.push_back({first, last});
    first = last;
  }
  learning_.assign(groups_.size(), LearningBuckets());
  groupStatistics_.assign(groups_.size(), GroupStatistics());
}

// A weight of 10 gives 400, and 0.5 gives log10 -0.301 times 400, which is -120.4 truncated to
// -120.
int FeatureSet::ratingOf(double weight) { return static_cast<int>(std::log10(weight) * 400.0f); }

void FeatureSet::setWeight(int feature, double weight) {
  weights_[feature] = weight;
  ratings_[feature] = ratingOf(weight);
}

void FeatureSet::saveGroup(const std::string& directory, int g) const {
  groups_[g]->save(directory, featureRanges_[g], weights_);
}

bool FeatureSet::isInCheck(const state::NumEffectState& state) {
  const Player turn = state.turn();
  const Position king = state.kingSquareOf(turn);
  // A king on the piece stand has no board square to attack, so the side is never in check then.
  return !king.isPieceStand() && state.hasEffectAt(alt(turn), king);
}

int FeatureSet::groupRating(const state::NumEffectState& state, const MoveRatingContext& context, Move move,
                            int g) const {
  // findMatch gives an index local to the group, negative for no match; adding the range's first
  // index turns it into the flat index into ratings_.
  const int index = groups_[g]->findMatch(state, move, context);
  return index < 0 ? 0 : ratings_[featureRanges_[g].first + index];
}

void FeatureSet::showGroup(std::ostream& os, int g) const {
  os.precision(3);
  groups_[g]->show(os, 12, featureRanges_[g], weights_);
}

void FeatureSet::showStatistics(std::ostream& os) const {
  os.precision(3);
  // An empty bucket has no deviation; it prints 0 rather than dividing by its zero count.
  const auto deviation = [](const Moments& m) { return m.count == 0 ? 0.0 : std::sqrt(m.squaredDeviations / m.count); };
  for (int g = 0; g < groupCount(); ++g) {
    const LearningBuckets& l = learning_[g];
    os << groups_[g]->name() << "\t";
    for (int b = 0; b < BUCKETS; ++b)
      os << "  " << l.bucket[b].mean << "  " << deviation(l.bucket[b]) << "  " << l.value[b] << "  ";
    os << "\t" << l.total.mean << "\t" << deviation(l.total) << "\n";
  }
}

std::string FeatureSet::annotate(const state::NumEffectState& state, const MoveRatingContext& context,
                                 Move move) const {
  const bool inCheck = isInCheck(state);
  std::vector<std::pair<int, std::string>> matches;
  for (int g = 0; g < groupCount(); ++g) {
    // While in check, every group without the in-check flag is skipped, the special groups
    // included.
    if (inCheck && !effectiveInCheckFlags_[g]) continue;
    const int index = groups_[g]->findMatch(state, move, context);
    if (index >= 0) matches.emplace_back(ratings_[featureRanges_[g].first + index], groups_[g]->name());
  }
  // Pairs sort by rating, then by name, so reversing puts the best first and equal ratings by name
  // descending: (120,"b"), (120,"a"), (50,"c").
  std::sort(matches.begin(), matches.end());
  std::reverse(matches.begin(), matches.end());
  std::ostringstream text;
  for (std::size_t i = 0; i < matches.size(); ++i)
    text << (i == 0 ? "" : "  ") << matches[i].second << " " << matches[i].first;
  return text.str();
}

}  // namespace zuk::rating

#ifndef ZUK_RATING_STANDARD_GROUPS_H
#define ZUK_RATING_STANDARD_GROUPS_H

#include "rating/feature_set.h"

#include <array>

namespace zuk::rating {

// The composition of the search's feature set, one row per group in registration order: the
// group's name (also the stem of its weight file), its number of features, how it is registered
// and whether it is rated in check. The registration order fixes the group indices, the weight
// layout and the statistical checkpoints of pruned ratings, so it is written down once here:
// the standard set is checked against it and the rating-data writer writes its files from it.
struct StandardGroupRow {
  const char* name;
  int featureCount;
  FeatureSet::Registration registration;
  bool effectiveInCheck;
  // The group is a lone feature registered through FeatureSet::add (a plain group of its name).
  bool loneFeature = false;
};

inline constexpr int STANDARD_GROUP_COUNT = 61;
inline constexpr int STANDARD_FEATURE_COUNT = 231651;

const std::array<StandardGroupRow, STANDARD_GROUP_COUNT>& standardGroupTable();

}  // namespace zuk::rating

#endif

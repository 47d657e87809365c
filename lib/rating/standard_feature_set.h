#ifndef ZUK_RATING_STANDARD_FEATURE_SET_H
#define ZUK_RATING_STANDARD_FEATURE_SET_H

#include "rating/feature_set.h"

namespace zuk::rating {

// The engine's move-rating model: the 61 groups of the standard composition table registered in
// their fixed order, then the learned weights and statistics of "<home>/data/rating". Building it
// creates some 230,000 features and reads 62 files, so one instance is built per process, on the
// first call of instance() (the front end asks for it while getting ready), and shared read-only
// by every searcher. A failed build leaves no instance behind: the next call tries again, with
// the same messages.
class StandardFeatureSet : public FeatureSet {
 public:
  // With allowLoadFailure false a failed load writes "error: unable to load rating from <dir>"
  // (no line end) to the error stream and throws std::runtime_error("load failed <dir>"); with
  // it true the set keeps whatever weights the load left.
  explicit StandardFeatureSet(bool allowLoadFailure);

  // The shared set, built with allowLoadFailure false under the run time's once-only guard of a
  // local static: concurrent first callers wait for one construction, and a construction that
  // throws leaves the guard open for the next call. Valid until program exit.
  static const StandardFeatureSet& instance();

  // The directory the set loads from: the home followed by "/data/rating", plainly joined.
  static std::string dataDirectory();
};

}  // namespace zuk::rating

#endif

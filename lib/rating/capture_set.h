#ifndef ZUK_RATING_CAPTURE_SET_H
#define ZUK_RATING_CAPTURE_SET_H

#include "rating/feature_set.h"

namespace zuk::rating {

// A small rating model beside the standard one: the capture group (registered as the set's
// capture group) and the hidden-supporter group "ShadowEffect". Nothing in the engine builds it;
// it is kept for experiments with capture ordering and reads its weights from the same rating
// data directory as the standard set.
class CaptureSet : public FeatureSet {
 public:
  // Loads from "<home>/data/rating". With allowLoadFailure false a failed load writes
  // "error: unable to load rating from <dir>" (no line end) to the error stream and throws
  // std::runtime_error("load failed <dir>"); with it true the set keeps what the load left.
  explicit CaptureSet(bool allowLoadFailure);
};

}  // namespace zuk::rating

#endif

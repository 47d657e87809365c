#ifndef ZUK_TESTS_RATING_STANDARD_SET_FIXTURE_H
#define ZUK_TESTS_RATING_STANDARD_SET_FIXTURE_H

#include "core/library_config.h"
#include "rating/rating_data_writer.h"
#include "rating/standard_feature_set.h"
#include "support/temporary_directory.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace zuk::test {

// Points the library's home at a directory for the life of the object.
class LibraryHomeScope {
 public:
  explicit LibraryHomeScope(const std::string& path) {
    const char* saved = std::getenv("VELMORA_HOME");
    hadValue_ = saved != nullptr;
    if (hadValue_) saved_ = saved;
    ::setenv("VELMORA_HOME", path.c_str(), 1);
    LibraryConfig::resetForTesting();
  }
  ~LibraryHomeScope() {
    if (hadValue_)
      ::setenv("VELMORA_HOME", saved_.c_str(), 1);
    else
      ::unsetenv("VELMORA_HOME");
    LibraryConfig::resetForTesting();
  }
  LibraryHomeScope(const LibraryHomeScope&) = delete;
  LibraryHomeScope& operator=(const LibraryHomeScope&) = delete;

 private:
  bool hadValue_ = false;
  std::string saved_;
};

// The standard set loaded from the data our generator writes (every weight 1, so every rating 0),
// built once per test program: building it takes a good part of a second.
inline const rating::StandardFeatureSet& neutralStandardSet() {
  static const std::unique_ptr<const rating::StandardFeatureSet> set = [] {
    const TemporaryDirectory home;
    rating::writeNeutralRatingData(home.path() + "/data/rating");
    const LibraryHomeScope scope(home.path());
    return std::make_unique<const rating::StandardFeatureSet>(false);
  }();
  return *set;
}

// The engine's process-wide standard set (StandardFeatureSet::instance), built once per test
// program from the same neutral data, for code that reaches the set through instance().
inline void loadNeutralStandardInstance() {
  static const bool loaded = [] {
    const TemporaryDirectory home;
    rating::writeNeutralRatingData(home.path() + "/data/rating");
    const LibraryHomeScope scope(home.path());
    rating::StandardFeatureSet::instance();
    return true;
  }();
  (void)loaded;
}

}  // namespace zuk::test

#endif

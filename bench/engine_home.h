#ifndef ZUK_BENCH_ENGINE_HOME_H
#define ZUK_BENCH_ENGINE_HOME_H

// The benchmarks that run the engine's own player need what "isready" loads: our generated
// learned data and move-rating data, in a home of their own that the library is pointed at
// before it first resolves its home.

#include "core/library_config.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "rating/rating_data_writer.h"
#include "rating/standard_feature_set.h"
#include "support/temporary_directory.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace zuk::bench {

// Makes the home, points the library at it and loads the learned evaluation and the rating
// model; false (with the reason on standard error) when they cannot be loaded.
inline bool setUpEngineHome(const test::TemporaryDirectory& home) {
  eval::ml::generateLearnedData(home.path(), eval::ml::GeneratedDataOptions());
  rating::writeNeutralRatingData(home.file("data/rating"));
  ::setenv("ZUK_HOME", home.path().c_str(), 1);
  ::unsetenv("VELMORA_HOME");
  LibraryConfig::resetForTesting();
  const std::string failure = eval::ml::OpenMidEndingEval::setUpWithProgress();
  if (!failure.empty() || !eval::ml::OpenMidEndingEval::initialized()) {
    std::fprintf(stderr, "learned data not loaded: %s\n", failure.c_str());
    return false;
  }
  rating::StandardFeatureSet::instance();
  return true;
}

}  // namespace zuk::bench

#endif

#include "playing_data.h"

#include "engine.h"
#include "output.h"

#include "core/library_config.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "rating/standard_feature_set.h"

#include <filesystem>
#include <system_error>

namespace front_end {
namespace {

// Why a directory's entries cannot be listed, as " (reason)"; empty when they can. A data
// directory that is there but cannot be read (no permission) holds files the loaders never see:
// the message names the cause instead of calling the data missing.
std::string unreadableDirectoryReason(const std::string& path) {
  std::error_code error;
  std::filesystem::directory_iterator entries(path, error);
  return error ? " (" + error.message() + ")" : "";
}

}  // namespace

void loadPlayingData() {
  const std::string learnedData = zuk::eval::ml::OpenMidEndingEval::setUpWithProgress();
  if (!learnedData.empty()) throw EngineUnusable("learned data not usable: " + learnedData);
  if (!zuk::eval::ml::OpenMidEndingEval::initialized())
    throw EngineUnusable("no learned data in " + zuk::LibraryConfig::dataDirectory() +
                         unreadableDirectoryReason(zuk::LibraryConfig::dataDirectory()) + ": the engine cannot play");
  try {
    zuk::rating::StandardFeatureSet::instance();
  } catch (const std::exception& e) {
    writeError("");
    throw EngineUnusable(e.what());
  }
}

}  // namespace front_end

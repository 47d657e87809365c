/*
 * Builds a rating set from the capture-class group and the hidden-supporter group, then loads its
 * weights from the rating data directory.
 */
#include "rating/capture_set.h"

#include "core/library_config.h"
#include "rating/capture_features.h"

#include <iostream>
#include <stdexcept>

namespace zuk::rating {

CaptureSet::CaptureSet(bool allowLoadFailure) {
  addCapture(std::make_unique<CaptureGroup>());
  add(std::make_unique<ShadowEffectGroup>());
  // Registration is closed before tryLoad reads weights.
  addFinished();
  const std::string directory = LibraryConfig::dataDirectory() + "/rating";
  if (!tryLoad(directory) && !allowLoadFailure) {
    std::cerr << "error: unable to load rating from " << directory << std::flush;
    throw std::runtime_error("load failed " + directory + ": " + loadFailure());
  }
}

}  // namespace zuk::rating

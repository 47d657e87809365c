#ifndef ZUK_EVAL_ML_OPEN_MID_ENDING_EVAL_H
#define ZUK_EVAL_ML_OPEN_MID_ENDING_EVAL_H

#include "eval/ml/weights.h"

#include <string>

namespace zuk::eval::ml {

// The learned evaluation: a score blended from three game stages by the progress measure.
// Its weights come from one text file, read once per process before any search, block by block
// in the fixed order of the weight-file description, each block handed to the set-up of the
// family that owns it. Families not yet built take their block and keep nothing.
//
// Two flags: the weight file's own (final once a load succeeded; a failed load can be repeated
// and reads the whole file again), and initialized(), which the searches test, true only when
// the progress weights are in place as well: a score without them would be 0 everywhere.
// Since a search needs both, and each loader retries only while its own flag is clear, no
// retry can rewrite tables a running search reads.
class OpenMidEndingEval {
 public:
  static constexpr int FILE_INTEGERS = 4227872;

  // Loads home + "/data/test-eval.txt".
  static bool setUp();
  // True when the weights are in place, now or from an earlier call. A failure writes "Failed
  // to load OpenMidEndingEval data 4227872" and a line naming the file and where reading stopped
  // on std::cerr.
  static bool load(const std::string& path);
  static bool weightsLoaded();
  static bool initialized();
  // Test-only: clears the weight file's flag, so that tests can load other files.
  static void resetForTesting();

  // The piece-pair weights, resident for the whole run (dimension 0 before a load).
  static const Weights& piecePairWeights();
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_GENERATED_DATA_H
#define ZUK_EVAL_ML_GENERATED_DATA_H

#include "eval/ml/progress_file_format.h"
#include "eval/ml/weight_file_format.h"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zuk::eval::ml {

// Our own learned data. The learned weights the engine was trained with are not available, so
// the engine plays and the tests run on files generated here, in the exact formats the loaders
// read. Four kinds:
//   zero      every weight and progress value 0, pair file all zero;
//   material  the piece values of the library's material scale as the first block, all else
//             as zero: the engine plays on material alone (the default, and what the build
//             installs);
//   random    every value uniform in -range..range from the seed; the pair file symmetric;
//   index     every value tells where it stands (block and place, table and entry, the pair's
//             squares and kinds), so that a loader can be checked to hand each block on whole.
// In every kind the last progress integer is the progress maximum.
enum class GeneratedDataMode { Zero, Material, Random, Index };

struct GeneratedDataOptions {
  GeneratedDataMode mode = GeneratedDataMode::Material;
  std::uint64_t seed = 1;
  int randomRange = 100;
  // 32 halves to 16, which puts the learned scale on the material scale (a pawn scores 16 x 128
  // = 2048); a maximum below 2 would make every score 0.
  int maxProgress = 32;
};

std::optional<GeneratedDataMode> generatedDataModeFromName(std::string_view name);
const char* generatedDataModeName(GeneratedDataMode mode);

// The value each file gets at each place, by mode.
int generatedWeight(const GeneratedDataOptions& options, const WeightBlock& block, int index);
int generatedProgressValue(const GeneratedDataOptions& options, const ProgressFileTable& table, int index);
std::int8_t generatedPiecePairByte(const GeneratedDataOptions& options, int square1, int kind1, int square2, int kind2);

// A data file that could not be written; the message names it.
class GeneratedDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Writes the weight, progress and pair files into `home`/data (created when missing). Each file
// is written under a temporary name and renamed only when all three are complete, so a failure
// leaves no partial file: it removes the temporary files and throws GeneratedDataError.
void generateLearnedData(const std::string& home, const GeneratedDataOptions& options);

}  // namespace zuk::eval::ml

#endif

#include "eval/ml/weight_file_reader.h"

#include "eval/ml/integer_file_reader.h"

namespace zuk::eval::ml {

std::string readWeightFile(const std::string& path, const WeightBlockReceiver& receive) {
  IntegerFileReader reader(path, WEIGHT_FILE_MAX_BYTES);
  for (const WeightBlock& block : weightFileBlocks()) {
    Weights weights(static_cast<std::size_t>(block.integers));
    for (int i = 0; i < block.integers && !reader.failed(); ++i) {
      // The tables store 16 bits: a value beyond them would silently become another.
      weights.setValue(static_cast<std::size_t>(i), static_cast<std::int16_t>(reader.next(INT16_MIN, INT16_MAX)));
    }
    receive(block, weights);
  }
  reader.expectEnd();
  return reader.failureText();
}

}  // namespace zuk::eval::ml

/*
 * Builds and edits weight files of zeros in which integer i sits at byte 2 i, so an integer can be
 * found without parsing.
 */
#include "eval/ml/learned_data_fixture.h"

namespace zuk::test {

std::string zeroWeightText(long count) {
  std::string text;
  text.reserve(static_cast<std::size_t>(2 * count));
  for (long i = 0; i < count; ++i) text += "0\n";
  return text;
}

void replaceInteger(std::string& file, long i, const std::string& text) {
  file.replace(static_cast<std::size_t>(2 * i), 1, text);
}

}  // namespace zuk::test

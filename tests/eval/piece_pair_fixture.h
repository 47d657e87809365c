#ifndef ZUK_TESTS_EVAL_PIECE_PAIR_FIXTURE_H
#define ZUK_TESTS_EVAL_PIECE_PAIR_FIXTURE_H

#include "eval/piece_pair_file.h"
#include "eval/piece_pair_term.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace zuk::eval::test {

// Pair files written in file order (square-major) by the library's writer, and a clean slate of
// pair tables, file name and flags for every test.
class PiecePairFixture : public testing::Test {
 protected:
  void SetUp() override { resetPiecePairDataForTesting(); }
  void TearDown() override { resetPiecePairDataForTesting(); }

  std::string writePairFile(const std::string& name, const PiecePairByte& value, std::size_t extraBytes = 0) {
    const std::string path = directory_.file(name);
    std::ofstream out(path, std::ios::binary);
    writePiecePairFile(out, value);
    for (std::size_t i = 0; i < extraBytes; ++i) out.put('\x05');
    EXPECT_TRUE(out.good()) << path;
    return path;
  }
  std::string zeroFile() {
    return writePairFile("zero.pair", [](int, int, int, int) { return std::int8_t{0}; });
  }
  // Symmetric: the value depends on the unordered pair of descriptions only.
  std::string symmetricRandomFile(std::uint64_t seed) {
    return writePairFile("random.pair", [seed](int s1, int k1, int s2, int k2) {
      std::uint64_t a = static_cast<std::uint64_t>(piecePairFileIndex(s1, k1));
      std::uint64_t b = static_cast<std::uint64_t>(piecePairFileIndex(s2, k2));
      if (a > b) std::swap(a, b);
      std::uint64_t h = (a * PIECE_PAIR_DIMENSION + b + 1) * 0x9E3779B97F4A7C15ull ^ seed;
      h ^= h >> 29;
      h *= 0xBF58476D1CE4E5B9ull;
      h ^= h >> 32;
      return static_cast<std::int8_t>(static_cast<int>(h % 201) - 100);
    });
  }

  zuk::test::TemporaryDirectory directory_;
};

}  // namespace zuk::eval::test

#endif

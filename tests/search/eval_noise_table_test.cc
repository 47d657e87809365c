/*
 * Checks that fillEvalNoiseTable writes Box-Muller samples from an mt11213b generator into
 * evalNoiseTable, each rounded toward zero to an even number. A reference fill computed here with
 * the same seed must match it entry for entry. The generator's position also carries over from one
 * fill to the next.
 */
#include "search/eval_noise_table.h"

#include <gtest/gtest.h>
#include <boost/random/mersenne_twister.hpp>

#include <array>
#include <cmath>

namespace zuk::search {
namespace {

using Table = std::array<std::int32_t, EVAL_NOISE_TABLE_SIZE>;

// The fill written out again from the textbook form of Box-Muller: two uniforms in [0, 1) per
// pair, radius from the second, angle from the first.
Table boxMullerReference(boost::random::mt11213b& engine, double scale) {
  Table table{};
  for (int j = 0; j < EVAL_NOISE_TABLE_SIZE; j += 2) {
    // Dividing by 2^32 maps each 32-bit output into [0, 1).
    const double r1 = static_cast<double>(engine()) / 4294967296.0;
    const double r2 = static_cast<double>(engine()) / 4294967296.0;
    // 1 - r2 lies in (0, 1], so the logarithm stays finite.
    const double radius = std::sqrt(-2.0 * std::log(1.0 - r2));
    const double angle = 2.0 * M_PI * r1;
    for (int k = 0; k < 2; ++k) {
      const long sample = std::lround(std::trunc(radius * (k == 0 ? std::cos(angle) : std::sin(angle)) * scale));
      // C++'s remainder keeps the dividend's sign, so this rounds toward zero to an even value: 7
      // becomes 6 and -7 becomes -6.
      table[j + k] = static_cast<std::int32_t>(sample - sample % 2);
    }
  }
  return table;
}

TEST(EvalNoiseTableTest, SeededFillMatchesBoxMullerAndEntriesAreEven) {
  constexpr std::uint32_t SEED = 20261214;
  boost::random::mt11213b reference(SEED);
  seedEvalNoiseGeneratorForTesting(SEED);
  // Negative and fractional scales are included alongside the plain ones.
  for (double scale : {1.0, 64.0, -128.0, 3.5}) {
    fillEvalNoiseTable(scale);
    const Table expected = boxMullerReference(reference, scale);
    int nonZero = 0;
    for (int j = 0; j < EVAL_NOISE_TABLE_SIZE; ++j) {
      ASSERT_EQ(evalNoiseTable[j], expected[j]) << "scale " << scale << " entry " << j;
      ASSERT_EQ(evalNoiseTable[j] % 2, 0) << "scale " << scale << " entry " << j;
      if (evalNoiseTable[j] != 0) ++nonZero;
    }
    EXPECT_GT(nonZero, 0) << scale;
  }
}

TEST(EvalNoiseTableTest, ScaleZeroGivesZerosAndStillDrawsTheWholeTable) {
  constexpr std::uint32_t SEED = 7;
  seedEvalNoiseGeneratorForTesting(SEED);
  fillEvalNoiseTable(0.0);
  for (std::int32_t entry : evalNoiseTable) ASSERT_EQ(entry, 0);
  // The next fill continues 4096 draws further on.
  fillEvalNoiseTable(100.0);
  boost::random::mt11213b reference(SEED);
  // A fill takes one draw per entry, two per pair, so the reference skips a whole table's worth.
  reference.discard(EVAL_NOISE_TABLE_SIZE);
  const Table expected = boxMullerReference(reference, 100.0);
  for (int j = 0; j < EVAL_NOISE_TABLE_SIZE; ++j) ASSERT_EQ(evalNoiseTable[j], expected[j]) << j;
}

TEST(EvalNoiseTableTest, TwoFillsDiffer) {
  // The generator is not reseeded, so the second fill continues the stream and gives a different
  // table.
  fillEvalNoiseTable(100.0);
  const Table first = evalNoiseTable;
  fillEvalNoiseTable(100.0);
  EXPECT_NE(first, evalNoiseTable);
}

}  // namespace
}  // namespace zuk::search

/*
 * Checks Histogram, which counts values in length buckets of a given width from start. add clamps
 * values below the range into the first bucket and values above it into the last. show prints each
 * bucket's bounds and count, a constructor flag prints the same on destruction, and a zero width
 * or length throws std::invalid_argument.
 */
#include "core/histogram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "support/stderr_capture.h"

namespace zuk::misc {
namespace {

struct BucketCase {
  std::uint32_t width;
  std::uint32_t length;
  std::int32_t start;
  std::int32_t value;
  std::uint32_t expectedBucket;
};

// The bucket is (value - start) / width clamped to 0 .. length - 1, so width 5, start -10, value
// -5 gives 5 / 5 = 1. The last cases put start and value at opposite ends of int32, where their
// difference does not fit in 32 bits.
TEST(HistogramTest, AddCountsInTheRightBucket) {
  constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();
  constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
  const BucketCase cases[] = {
      {1, 8, 0, -3, 0},    {1, 8, 0, 0, 0},     {1, 8, 0, 7, 7},     {1, 8, 0, 100, 7},   {10, 3, 0, 9, 0},
      {10, 3, 0, 10, 1},   {10, 3, 0, 29, 2},   {10, 3, 0, 30, 2},   {5, 4, -10, -10, 0}, {5, 4, -10, -6, 0},
      {5, 4, -10, -5, 1},  {5, 4, -10, 9, 3},   {5, 4, -10, -11, 0}, {1, 8, 0, Min, 0},   {1, 8, 0, Max, 7},
      {1, 8, Min, Max, 7}, {1, 8, Max, Min, 0},
  };
  for (const BucketCase& c : cases) {
    Histogram histogram(c.width, c.length, c.start);
    histogram.add(c.value);
    for (std::uint32_t i = 0; i < c.length; ++i)
      EXPECT_EQ(histogram.bucket(i), i == c.expectedBucket ? 1.0 : 0.0)
          << "width " << c.width << " start " << c.start << " value " << c.value << " bucket " << i;
  }
}

TEST(HistogramTest, ShowWritesBoundsAndCountsInFixedColumns) {
  // Each row gives the lower bound, the upper bound (lower plus width) and the count, in
  // fixed-width right-aligned fields.
  Histogram histogram(10, 3, 0);
  for (int value : {5, 15, 15}) histogram.add(value);
  std::ostringstream out;
  histogram.show(out);
  EXPECT_EQ(out.str(),
            "    0 -    10        1\n"
            "   10 -    20        2\n"
            "   20 -    30        0\n");
}

TEST(HistogramTest, ShowWritesNegativeBounds) {
  Histogram histogram(5, 2, -10);
  histogram.add(-7);
  std::ostringstream out;
  histogram.show(out);
  EXPECT_EQ(out.str(),
            "  -10 -    -5        1\n"
            "   -5 -     0        0\n");
}

TEST(HistogramTest, DestructionPrintsOnlyWhenAsked) {
  // The capture collects output from both blocks, so the second check also shows that the silent
  // histogram wrote nothing.
  test::StderrCapture capture;
  {
    Histogram silent(1, 8, 0);
    silent.add(3);
  }
  EXPECT_EQ(capture.text(), "");
  {
    Histogram shown(10, 3, 0, true);
    for (int value : {5, 15, 15}) shown.add(value);
  }
  EXPECT_EQ(capture.text(),
            "    0 -    10        1\n"
            "   10 -    20        2\n"
            "   20 -    30        0\n");
}

TEST(HistogramTest, RefusesShapesWithoutBuckets) {
  EXPECT_THROW(Histogram(0, 8, 0), std::invalid_argument);
  EXPECT_THROW(Histogram(1, 0, 0), std::invalid_argument);
}

}  // namespace
}  // namespace zuk::misc

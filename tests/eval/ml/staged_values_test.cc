// Staged values and weight vectors.
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

namespace zuk::eval::ml {
namespace {

// Lanes are plain ints, so overflow wraps lane by lane rather than saturating.
TEST(MultiInt, AddingThenSubtractingRestoresEveryLaneAcrossWrapAround) {
  struct Case {
    MultiInt start;
    MultiInt step;
  } const cases[] = {
      {MultiInt(INT_MAX, INT_MIN, -1), MultiInt(1, -1, 1)},
      {MultiInt(INT_MAX - 5, 0, INT_MIN + 3), MultiInt(INT_MAX, INT_MIN, -7)},
      {MultiInt(17, -23, 0), MultiInt(-17, 23, 0)},
  };
  // Each case adds its step twice and then subtracts it twice, passing through the wrap. For
  // example, INT_MAX + 1 + 1 gives INT_MIN + 1, and subtracting 1 twice returns to INT_MAX.
  for (const Case& c : cases) {
    MultiInt value = c.start;
    value += c.step;
    value += c.step;
    value -= c.step;
    value -= c.step;
    EXPECT_EQ(value, c.start);
    EXPECT_EQ((c.start + c.step) - c.step, c.start);
    // Lane 3 starts at 0 and stays 0, because every step's lane 3 is 0.
    EXPECT_EQ(value[3], 0);
  }
  // Lane-wise, with the two's-complement wrap.
  const MultiInt sum = MultiInt(INT_MAX, INT_MIN, 5) + MultiInt(1, -1, -7);
  // INT_MAX + 1 wraps to INT_MIN, INT_MIN + (-1) wraps to INT_MAX, and 5 + (-7) gives -2.
  EXPECT_EQ(sum[0], INT_MIN);
  EXPECT_EQ(sum[1], INT_MAX);
  EXPECT_EQ(sum[2], -2);
  EXPECT_EQ(sum[3], 0);
}

TEST(MultiInt, IsSixteenBytesOnSixteenByteBoundariesAndStartsAtZero) {
  alignas(16) static MultiInt table[3];
  // The array base is 16-aligned, so `&table[1]` lands on a 16-byte boundary only if the size of
  // `MultiInt` is a multiple of 16.
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&table[1]) % 16, 0u);
  const MultiInt zero;
  for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(zero[lane], 0);
  MultiInt value;
  value[2] = 9;
  EXPECT_EQ(value, MultiInt(0, 0, 9));
}

TEST(Weights, ResizeKeepsTheArrayOnlyAtTheSameCapacityAndZeroesItAlways) {
  Weights weights(8);
  for (std::size_t i = 0; i < 8; ++i) weights.setValue(i, static_cast<std::int16_t>(i + 1));
  const std::int16_t* previous = weights.data();

  struct Step {
    std::size_t dimension;
    bool sameArray;
  } const steps[] = {{8, true}, {12, false}, {3, false}, {3, true}, {0, false}, {0, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.dimension);
    weights.resize(step.dimension);
    EXPECT_EQ(weights.dimension(), step.dimension);
    EXPECT_EQ(weights.capacity(), step.dimension);
    // An empty vector's data pointer is not compared.
    if (step.dimension > 0) {
      EXPECT_EQ(weights.data() == previous, step.sameArray);
      previous = weights.data();
    }
    for (std::size_t i = 0; i < weights.dimension(); ++i) EXPECT_EQ(weights[i], 0);
    // Filling with 5 makes the next step's zero check prove that `resize` clears the values, even
    // when it keeps the array.
    for (std::size_t i = 0; i < weights.dimension(); ++i) weights.setValue(i, 5);
  }
  EXPECT_EQ(Weights(0).dimension(), 0u);
}

TEST(Weights, RandomizeStaysWithinAByte) {
  // With 4096 values, both ends of -128..127 are expected to appear. `low` and `high` start at 0,
  // so a range that never goes below or above zero would fail.
  Weights weights(4096);
  weights.randomize();
  int low = 0, high = 0;
  for (std::size_t i = 0; i < weights.dimension(); ++i) {
    low = std::min<int>(low, weights[i]);
    high = std::max<int>(high, weights[i]);
  }
  EXPECT_EQ(low, -128);
  EXPECT_EQ(high, 127);

  MultiWeights staged(100);
  staged.randomize();
  for (std::size_t i = 0; i < staged.dimension(); ++i) {
    // Three lanes take random bytes and lane 3 stays 0.
    for (int lane = 0; lane < 3; ++lane) EXPECT_TRUE(staged.value(i)[lane] >= -128 && staged.value(i)[lane] <= 127);
    EXPECT_EQ(staged.value(i)[3], 0);
  }
  // Resizing zeroes every entry, as it does for `Weights`.
  staged.resize(7);
  EXPECT_EQ(staged.dimension(), 7u);
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(staged.value(i), MultiInt());
}

}  // namespace
}  // namespace zuk::eval::ml

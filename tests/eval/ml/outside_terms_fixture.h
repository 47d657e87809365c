#ifndef ZUK_TESTS_EVAL_ML_OUTSIDE_TERMS_FIXTURE_H
#define ZUK_TESTS_EVAL_ML_OUTSIDE_TERMS_FIXTURE_H

#include "eval/ml/weights.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace zuk::test {

// What the tests of the terms outside the evaluation share. Those tables are zero in the running
// program; a test fills the ones it needs through their set-ups, and the fixture zeroes them all
// before and after it, so that no test sees another's weights.
void clearOutsideTables();

class OutsideTermsTest : public ::testing::Test {
 protected:
  void SetUp() override { clearOutsideTables(); }
  void TearDown() override { clearOutsideTables(); }
};

// `count` weights uniform in -1000..1000 from the seed.
std::unique_ptr<eval::ml::Weights> randomWeights(int count, std::uint32_t seed);
// `count` weights, entry `cell` = value and the rest 0.
std::unique_ptr<eval::ml::Weights> oneHotWeights(int count, int cell, int value = 1);

}  // namespace zuk::test

#endif

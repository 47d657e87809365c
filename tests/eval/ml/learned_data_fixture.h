#ifndef ZUK_TESTS_EVAL_ML_LEARNED_DATA_FIXTURE_H
#define ZUK_TESTS_EVAL_ML_LEARNED_DATA_FIXTURE_H

#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk::test {

// The loaded flags are process-wide and final; every test that loads starts and ends with them
// cleared, so that the tests pass in any order.
class LearnedDataTest : public ::testing::Test {
 protected:
  void SetUp() override { resetLearnedData(); }
  void TearDown() override { resetLearnedData(); }

  static void resetLearnedData() {
    eval::ml::OpenMidEndingEval::resetForTesting();
    eval::ml::NewProgress::resetForTesting();
  }
};

// A weight file of zeros, one integer a line ("0\n"), so that integer i is at byte 2 i; `count`
// integers in all.
std::string zeroWeightText(long count);
// Puts `text` in place of integer i of such a file; replace from the last integer back, since a
// longer text moves the integers after it.
void replaceInteger(std::string& file, long i, const std::string& text);

}  // namespace zuk::test

#endif

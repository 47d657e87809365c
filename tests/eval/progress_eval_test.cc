#include "eval/progress_eval.h"

#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

namespace zuk::eval {
namespace {

TEST(ProgressEvalRecordTest, HandDirectionCountsByKind) {
  struct Case {
    const char* hand;
    int counts[8];  // UL, U, UR, L, R, DL, D, DR
  };
  const Case cases[] = {
      {"GS", {2, 2, 2, 1, 1, 1, 1, 1}}, {"R", {0, 1, 0, 1, 1, 0, 1, 0}},    {"B", {1, 0, 1, 0, 0, 1, 0, 1}},
      {"2L", {0, 2, 0, 0, 0, 0, 0, 0}}, {"3P2N", {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const state::SimpleState s = test::stateFromSfen(std::string("4k4/9/9/9/9/9/9/9/4K4 b ") + c.hand + " 1");
    int counts[8];
    countHandDirections(state::NumEffectState(s), BLACK, counts);
    int whiteCounts[8];
    countHandDirections(state::NumEffectState(test::flipped(s)), WHITE, whiteCounts);
    for (int d = 0; d < 8; ++d) {
      EXPECT_EQ(counts[d], c.counts[d]) << c.hand << " d=" << d;
      EXPECT_EQ(whiteCounts[d], c.counts[d]) << c.hand << " d=" << d;
    }
  }
}

}  // namespace
}  // namespace zuk::eval

#include "search/stall_meter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zuk::search {
namespace {

// Clocks the test moves by hand (microseconds).
std::int64_t steadyNow = 0;
std::int64_t processorNow = 0;

class StallMeterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    steadyNow = 1000000000;
    processorNow = 0;
    setStallClocksForTesting([] { return steadyNow; }, [] { return processorNow; });
    clearRecordedStallForTesting();
  }
  void TearDown() override {
    setStallClocksForTesting(nullptr, nullptr);
    clearRecordedStallForTesting();
  }

  static void pass(std::int64_t steadyMilliseconds, std::int64_t processorMilliseconds) {
    steadyNow += steadyMilliseconds * 1000;
    processorNow += processorMilliseconds * 1000;
  }
};

// Each row: readings of one meter, with the time passed before each on both clocks and the search
// it belongs to; the longest wait recorded after the last.
TEST_F(StallMeterTest, RecordsTheTimeOffTheProcessorBetweenReadingsOfOneSearch) {
  struct Reading {
    std::int64_t search;
    std::int64_t steady;
    std::int64_t processor;
  };
  struct Case {
    const char* name;
    std::vector<Reading> readings;
    std::int64_t recorded;
  } cases[] = {
      {"on the processor throughout", {{1, 0, 0}, {1, 300, 300}, {1, 5, 5}}, 0},
      {"held off", {{1, 0, 0}, {1, 300, 20}}, 280},
      {"the longest of several", {{1, 0, 0}, {1, 100, 10}, {1, 60, 0}, {1, 400, 50}}, 350},
      {"ordinary sharing", {{1, 0, 0}, {1, 15, 6}, {1, 12, 3}}, 0},
      {"the shortest recorded", {{1, 0, 0}, {1, 12, 2}}, 10},
      // The thread sleeps between two searches: that is no wait.
      {"between searches", {{1, 0, 0}, {1, 5, 5}, {2, 5000, 0}, {2, 5, 5}}, 0},
      {"the first reading", {{7, 9000, 0}}, 0},
  };
  for (const Case& c : cases) {
    clearRecordedStallForTesting();
    StallMeter meter;
    for (const Reading& r : c.readings) {
      pass(r.steady, r.processor);
      meter.read(r.search);
    }
    EXPECT_EQ(recentStallMilliseconds(), c.recorded) << c.name;
  }
}

TEST_F(StallMeterTest, AWaitHalvesEveryHalfLifeUntilALongerOneReplacesIt) {
  recordStall(400);
  EXPECT_EQ(recentStallMilliseconds(), 400);
  pass(STALL_HALF_LIFE_MILLISECONDS, 0);
  EXPECT_EQ(recentStallMilliseconds(), 200);
  // Shorter than the wait as it counts now: kept as it is.
  recordStall(150);
  EXPECT_EQ(recentStallMilliseconds(), 200);
  pass(STALL_HALF_LIFE_MILLISECONDS, 0);
  EXPECT_EQ(recentStallMilliseconds(), 100);
  recordStall(150);
  EXPECT_EQ(recentStallMilliseconds(), 150);
  pass(STALL_HALF_LIFE_MILLISECONDS * 20, 0);
  EXPECT_EQ(recentStallMilliseconds(), 0);
}

}  // namespace
}  // namespace zuk::search

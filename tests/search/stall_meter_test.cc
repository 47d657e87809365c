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
      {"short waits between close readings", {{1, 0, 0}, {1, 8, 2}, {1, 8, 2}, {1, 8, 2}}, 0},
      // The short waits before it are no part of the long gap's wait.
      {"a long gap after close readings", {{1, 0, 0}, {1, 8, 2}, {1, 8, 2}, {1, 30, 0}}, 30},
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

// The thread's processor clock is a system call: the meter reads it at a search's first reading,
// and then only at a reading that comes long enough after the one before to hold a wait worth
// recording. Each row: readings as above (each repeated `times`), and the processor readings made.
TEST_F(StallMeterTest, ReadsTheProcessorClockOnlyAfterAGapThatMayHoldAWait) {
  static int processorReadings = 0;
  setStallClocksForTesting([] { return steadyNow; },
                           [] {
                             ++processorReadings;
                             return processorNow;
                           });
  struct Reading {
    std::int64_t search;
    std::int64_t steady;
    std::int64_t processor;
    int times;
  };
  struct Case {
    const char* name;
    std::vector<Reading> readings;
    int processorReadings;
    std::int64_t recorded;
  } cases[] = {
      {"readings a millisecond apart", {{1, 0, 0, 1}, {1, 1, 1, 1000}}, 1, 0},
      {"one gap that may hold a wait", {{1, 0, 0, 1}, {1, 1, 1, 50}, {1, 40, 1, 1}, {1, 0, 0, 50}}, 2, 39},
      {"a gap just too short", {{1, 0, 0, 1}, {1, 1, 1, 50}, {1, 9, 0, 1}, {1, 1, 1, 50}}, 1, 0},
      {"a new search", {{1, 0, 0, 1}, {1, 1, 1, 50}, {2, 5000, 0, 1}, {2, 1, 1, 50}}, 2, 0},
  };
  for (const Case& c : cases) {
    clearRecordedStallForTesting();
    processorReadings = 0;
    StallMeter meter;
    for (const Reading& r : c.readings) {
      for (int i = 0; i < r.times; ++i) {
        pass(r.steady, r.processor);
        meter.read(r.search);
      }
    }
    EXPECT_EQ(processorReadings, c.processorReadings) << c.name;
    EXPECT_EQ(recentStallMilliseconds(), c.recorded) << c.name;
  }
}

// A fresh process presumes a wait until its meters have watched a second of search; the search
// time counts from one reading to the next of the same search, never the time between searches. A
// longer wait measured meanwhile counts instead. Each row: searches of readings a millisecond apart
// (the thread on its processor throughout), each with the time passed before it.
TEST_F(StallMeterTest, AFreshProcessPresumesAWaitUntilItHasWatchedASecondOfSearch) {
  struct Search {
    std::int64_t before;
    int milliseconds;
    std::int64_t wait;  // a wait at its end (0: none)
  };
  struct Case {
    const char* name;
    std::vector<Search> searches;
    std::int64_t reading;
  } cases[] = {
      {"nothing watched", {}, PRESUMED_STALL_MILLISECONDS},
      {"half a second watched", {{0, 500, 0}}, PRESUMED_STALL_MILLISECONDS / 2},
      {"a second watched", {{0, 1000, 0}}, 0},
      {"two searches, the time between them not watched",
       {{0, 300, 0}, {60000, 300, 0}},
       PRESUMED_STALL_MILLISECONDS * 4 / 10},
      {"a longer wait measured", {{0, 100, 200}}, 200},
      {"a shorter wait measured", {{0, 400, 20}}, PRESUMED_STALL_MILLISECONDS * 58 / 100},
  };
  for (const Case& c : cases) {
    clearRecordedStallForTesting(0);
    StallMeter meter;
    std::int64_t search = 0;
    for (const Search& s : c.searches) {
      ++search;
      pass(s.before, 0);
      meter.read(search);
      for (int i = 0; i < s.milliseconds; ++i) {
        pass(1, 1);
        meter.read(search);
      }
      if (s.wait == 0) continue;
      pass(s.wait, 0);
      meter.read(search);
    }
    EXPECT_EQ(recentStallMilliseconds(), c.reading) << c.name;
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

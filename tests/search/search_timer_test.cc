#include "search/search_timer.h"

#include "core/library_config.h"
#include "core/no_more_memory.h"
#include "core/no_more_time.h"
#include "search/search_monitor.h"
#include "search/stall_meter.h"
#include "support/hold_point.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zuk::search {
namespace {

std::atomic<std::int64_t> fakeNow{0};
std::atomic<std::uint64_t> fakeMemory{0};
std::int64_t fakeClock() { return fakeNow.load(); }
std::uint64_t fakeMemoryReading() { return fakeMemory.load(); }

constexpr std::int64_t START = 1000000;
constexpr std::uint64_t LIMIT = 1000000;

class SearchTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedLimit_ = LibraryConfig::memoryUseLimit();
    LibraryConfig::setMemoryUseLimit(LIMIT);
    setTimerClockForTesting(&fakeClock);
    setTimerMemoryReadingForTesting(&fakeMemoryReading);
    setMemoryTestStateForTesting(0, 0.0, 0);
    fakeNow = START;
    fakeMemory = 0;
  }
  void TearDown() override {
    setTimerClockForTesting(nullptr);
    setTimerMemoryReadingForTesting(nullptr);
    LibraryConfig::setMemoryUseLimit(savedLimit_);
  }
  // A timer at the start of its search.
  static std::unique_ptr<SearchTimer> started(std::int64_t standard, std::int64_t maximum) {
    auto timer = std::make_unique<SearchTimer>();
    timer->common->startSearch();
    timer->common->setTimeLimits(standard, maximum);
    return timer;
  }

 private:
  std::uint64_t savedLimit_ = 0;
};

TEST_F(SearchTimerTest, NewRecordHasNoLimits) {
  SearchTimer timer;
  const SearchTimerCommon& c = *timer.common;
  EXPECT_EQ(c.startTime, START);
  EXPECT_EQ(c.standardTime, SearchTimerCommon::NOT_SET);
  EXPECT_EQ(c.maxTime, SearchTimerCommon::NOT_SET);
  EXPECT_EQ(c.nextIterationCoefficient, 4.0);
  EXPECT_FALSE(c.stopFlag);
  EXPECT_EQ(c.stopReason, 0);
  EXPECT_EQ(c.nodeLimit, ~std::uint64_t{0});
  EXPECT_EQ(c.lastTestTime, 0);
  EXPECT_TRUE(c.stable);
  EXPECT_TRUE(c.monitors.empty());
  SearchTimer copy = timer;
  EXPECT_EQ(copy.common, timer.common) << "a copied searcher shares the record";
}

TEST_F(SearchTimerTest, LimitComparisonsAreStrict) {
  const struct {
    const char* name;
    std::int64_t standard, maximum;
    std::uint64_t nodeLimit;
    bool stable;
    std::int64_t elapsedMs;
    std::uint64_t nodes;
    bool stops;
  } cases[] = {
      {"node count at the limit", 60000, 60000, 1000, true, 10, 1000, false},
      {"one node over the limit", 60000, 60000, 1000, true, 10, 1001, true},
      {"elapsed equal to the hard limit", 60000, 1500, ~0ull, true, 1500, 10, false},
      {"one millisecond over the hard limit", 60000, 1500, ~0ull, true, 1501, 10, true},
      {"1500 ms limit at 1.2 s", 60000, 1500, ~0ull, true, 1200, 10, false},
      {"1500 ms limit at 1.6 s", 60000, 1500, ~0ull, true, 1600, 10, true},
      {"standard limit passed while stable", 1000, 60000, ~0ull, true, 1001, 10, true},
      {"standard limit passed, not stable", 1000, 60000, ~0ull, false, 1001, 10, false},
      {"not stable, hard limit passed", 1000, 2000, ~0ull, false, 2001, 10, true},
  };
  for (const auto& c : cases) {
    fakeNow = START;
    auto timer = started(c.standard, c.maximum);
    timer->common->nodeLimit = c.nodeLimit;
    timer->common->stable = c.stable;
    fakeNow = START + c.elapsedMs;
    if (c.stops) {
      try {
        timer->pollStop(c.nodes);
        ADD_FAILURE() << c.name << ": no stop";
      } catch (const misc::NoMoreTime& e) {
        EXPECT_STREQ(e.what(), "time limit over") << c.name;
      }
      EXPECT_EQ(timer->common->stopReason, SearchTimerCommon::TIME_OR_NODES) << c.name;
      EXPECT_TRUE(timer->common->stopFlag) << c.name;
      EXPECT_THROW(timer->pollStop(0), misc::NoMoreTime) << c.name << ": the flag stays set";
    } else {
      EXPECT_NO_THROW(timer->pollStop(c.nodes)) << c.name;
      EXPECT_FALSE(timer->common->stopFlag) << c.name;
    }
  }
}

// The mate search's poll reads the clock at every MATE_POLLS_PER_CLOCK_READth call, and at the
// first call once the timer thread raised testNow; a stop request ends it at the first call.
TEST_F(SearchTimerTest, MateSearchPollStopsPastATimeLimitAndOnARequest) {
  constexpr int READ = static_cast<int>(SearchTimer::MATE_POLLS_PER_CLOCK_READ);
  const struct {
    const char* name;
    std::int64_t standard, maximum;
    bool stable;
    std::int64_t elapsedMs;
    bool requested;
    bool raised;  // testNow raised before the first call
    int stopsAt;  // the call that says stop (0: none)
    int reason;
  } cases[] = {
      {"before both limits", 1000, 2000, true, 1000, false, false, 0, SearchTimerCommon::NOT_STOPPED},
      {"before both limits, raised", 1000, 2000, true, 1000, false, true, 0, SearchTimerCommon::NOT_STOPPED},
      {"settled, past the standard limit", 1000, 2000, true, 1001, false, false, READ,
       SearchTimerCommon::TIME_OR_NODES},
      {"settled, past the standard limit, raised", 1000, 2000, true, 1001, false, true, 1,
       SearchTimerCommon::TIME_OR_NODES},
      {"unsettled, past the standard limit", 1000, 2000, false, 1001, false, true, 0, SearchTimerCommon::NOT_STOPPED},
      {"unsettled, past the maximum", 1000, 2000, false, 2001, false, false, READ, SearchTimerCommon::TIME_OR_NODES},
      {"unsettled, past the maximum, raised", 1000, 2000, false, 2001, false, true, 1,
       SearchTimerCommon::TIME_OR_NODES},
      {"no standard time, past the maximum", SearchTimerCommon::NOT_SET, 1, true, 5000, false, true, 0,
       SearchTimerCommon::NOT_STOPPED},
      {"stop requested", SearchTimerCommon::NOT_SET, SearchTimerCommon::NOT_SET, true, 0, true, false, 1,
       SearchTimerCommon::REQUESTED},
  };
  for (const auto& c : cases) {
    fakeNow = START;
    auto timer = started(c.standard, c.maximum);
    timer->common->stable = c.stable;
    if (c.requested) timer->common->requestStop();
    if (c.raised) timer->common->testNow = true;
    fakeNow = START + c.elapsedMs;
    int stopsAt = 0;
    for (int call = 1; call <= 2 * READ && stopsAt == 0; ++call) {
      bool stops = false;
      EXPECT_NO_THROW(stops = SearchTimer::pollMateSearch(timer.get())) << c.name;
      if (stops) stopsAt = call;
    }
    EXPECT_EQ(stopsAt, c.stopsAt) << c.name;
    EXPECT_EQ(timer->common->stopReason, c.reason) << c.name;
    EXPECT_FALSE(timer->common->testNow) << c.name << ": the reading clears the flag";
    if (c.stopsAt != 0) {
      EXPECT_THROW(timer->pollStop(0), misc::NoMoreTime) << c.name << ": the searcher's next poll stops it";
    }
  }
}

// Every reading of the clock, the alpha-beta's and the mate searches', tells the stall meter; a
// search without a standard time reads no clock and measures nothing.
TEST_F(SearchTimerTest, ClockReadingsMeasureTheWaitsForAProcessor) {
  static std::int64_t steady = 0;
  setStallClocksForTesting([] { return steady; }, [] { return std::int64_t{0}; });
  const struct {
    const char* name;
    std::int64_t standard;
    bool mateSearch;
    std::int64_t recorded;
  } cases[] = {
      {"alpha-beta", 1000, false, 250},
      {"mate search", 1000, true, 250},
      {"no standard time", SearchTimerCommon::NOT_SET, false, 0},
  };
  for (const auto& c : cases) {
    clearRecordedStallForTesting();
    auto timer = started(c.standard, SearchTimerCommon::NOT_SET);
    for (int reading = 0; reading < 2; ++reading) {
      steady += 250000;
      timer->common->testNow = true;
      if (c.mateSearch)
        SearchTimer::pollMateSearch(timer.get());
      else
        timer->pollStop(1);
    }
    EXPECT_EQ(recentStallMilliseconds(), c.recorded) << c.name;
  }
  setStallClocksForTesting(nullptr, nullptr);
  clearRecordedStallForTesting();
}

TEST_F(SearchTimerTest, StopRequestThrowsAtTheNextPoll) {
  auto timer = started(60000, 60000);
  timer->pollStop(0);
  EXPECT_EQ(timer->common->nextTestMark, 0u) << "no nodes yet, so the next test is due at once";
  timer->common->requestStop();
  EXPECT_THROW(timer->pollStop(0), misc::NoMoreTime);
  EXPECT_EQ(timer->common->stopReason, SearchTimerCommon::REQUESTED);
  timer->common->startSearch();
  EXPECT_THROW(timer->pollStop(0), misc::NoMoreTime) << "a stop that came before the start is kept";
  EXPECT_EQ(timer->common->stopReason, SearchTimerCommon::REQUESTED) << "the reason is kept";
}

TEST_F(SearchTimerTest, WithoutStandardTimeNothingButARequestStops) {
  auto timer = started(SearchTimerCommon::NOT_SET, 1);
  timer->common->nodeLimit = 5;
  fakeMemory = LIMIT;  // memory full too
  fakeNow = START + 100000;
  for (std::uint64_t nodes : {0ull, 6ull, 1000000ull}) EXPECT_NO_THROW(timer->pollStop(nodes));
  EXPECT_EQ(timerTestCount(), 0) << "no full test ran";
  // The test runs every CLOCK_INTERVAL nodes, not at every node.
  EXPECT_EQ(timer->common->nextTestMark, 1000000 + SearchTimer::CLOCK_INTERVAL);
  timer->common->requestStop();
  EXPECT_THROW(timer->pollStop(7), misc::NoMoreTime);
}

TEST_F(SearchTimerTest, NextMarkFollowsTheNodeRate) {
  // 100000 nodes in 0.9 s: 100000 / (0.9 + 0.1) = 100000 nodes per second.
  const struct {
    std::uint64_t nodeLimit;
    std::uint64_t nextMark;
  } cases[] = {{~0ull, 100000 + 25000}, {1000000000, 100000 + 1000}};
  for (const auto& c : cases) {
    fakeNow = START;
    auto timer = started(60000, 60000);
    timer->common->nodeLimit = c.nodeLimit;
    fakeNow = START + 900;
    timer->pollStop(100000);
    EXPECT_DOUBLE_EQ(timer->common->nodesPerSecond, 100000.0);
    EXPECT_EQ(timer->common->nextFullTestMark, c.nextMark);
    EXPECT_EQ(timer->common->nextTestMark, 100000 + SearchTimer::CLOCK_INTERVAL) << "the clock is read sooner";
    EXPECT_EQ(timer->common->lastTestTime, START + 900);
    const int before = timerTestCount();
    timer->pollStop(c.nextMark - 1);
    EXPECT_EQ(timerTestCount(), before) << "below the mark no full test";
    EXPECT_EQ(timer->common->nextTestMark, c.nextMark) << "the next test is the full one";
  }
}

// The clock is read every CLOCK_INTERVAL nodes whatever the node rate forecasts: a search whose
// nodes come a thousand a millisecond and then, from a given node on, one every 25 ms (a process
// that lost its processor) stops within one interval of nodes of the node at which its clock
// passes the limit that applies; aimed by the fast rate, the next test would come a quarter of a
// second of fast nodes later, hours on the slow clock.
TEST_F(SearchTimerTest, StarvedSearchStopsWithinOneClockIntervalPastItsLimit) {
  const struct {
    const char* name;
    std::int64_t standard, maximum;
    bool stable;
    std::uint64_t starvedFrom;
    std::int64_t limit;  // the limit that stops it
  } cases[] = {
      {"starved from the start", 3000, 3000, true, 0, 3000},
      {"starved after 20 ms", 3000, 3000, true, 20000, 3000},
      {"starved after 2 s", 3000, 3000, true, 2000000, 3000},
      {"settled, the standard limit", 1000, 3000, true, 20000, 1000},
      {"unsettled, the maximum", 1000, 3000, false, 20000, 3000},
  };
  for (const auto& c : cases) {
    const auto elapsedAt = [&](std::uint64_t nodes) {
      return nodes <= c.starvedFrom ? static_cast<std::int64_t>(nodes / 1000)
                                    : static_cast<std::int64_t>(c.starvedFrom / 1000 + (nodes - c.starvedFrom) * 25);
    };
    std::uint64_t firstPast = 0;
    while (elapsedAt(firstPast) <= c.limit) ++firstPast;
    fakeNow = START;
    auto timer = started(c.standard, c.maximum);
    timer->common->stable = c.stable;
    std::uint64_t stoppedAt = 0;
    for (std::uint64_t nodes = 0; nodes < firstPast + 100000; ++nodes) {
      fakeNow = START + elapsedAt(nodes);
      try {
        timer->pollStop(nodes);
      } catch (const misc::NoMoreTime&) {
        stoppedAt = nodes;
        break;
      }
    }
    EXPECT_GE(stoppedAt, firstPast) << c.name;
    EXPECT_LE(stoppedAt, firstPast + SearchTimer::CLOCK_INTERVAL) << c.name;
    EXPECT_EQ(timer->common->stopReason, SearchTimerCommon::TIME_OR_NODES) << c.name;
  }
}

// The timer thread's flag makes the next poll read the clock, however far the node mark: past a
// limit the search stops there; before it the poll clears the flag and goes on.
TEST_F(SearchTimerTest, RaisedFlagMakesTheNextPollReadTheClock) {
  const struct {
    const char* name;
    std::int64_t elapsedMs;
    bool stops;
  } cases[] = {{"past the maximum", 2001, true}, {"at the maximum", 2000, false}, {"before it", 100, false}};
  for (const auto& c : cases) {
    fakeNow = START;
    auto timer = started(2000, 2000);
    timer->pollStop(0);
    timer->common->nextTestMark = ~std::uint64_t{0};
    fakeNow = START + c.elapsedMs;
    EXPECT_NO_THROW(timer->pollStop(1)) << c.name << ": no mark reached, no flag";
    timer->common->testNow = true;
    if (c.stops) {
      EXPECT_THROW(timer->pollStop(2), misc::NoMoreTime) << c.name;
      EXPECT_EQ(timer->common->stopReason, SearchTimerCommon::TIME_OR_NODES) << c.name;
    } else {
      EXPECT_NO_THROW(timer->pollStop(2)) << c.name;
      EXPECT_FALSE(timer->common->testNow) << c.name;
    }
  }
}

TEST_F(SearchTimerTest, SteadySearchStopsJustPastItsMaximum) {
  // A search of 100 nodes a millisecond that polls every 10 nodes. With a full test every quarter
  // second of nodes it would run up to that long past its maximum; it stops within 2 ms, and the
  // nearer tests stay few.
  for (std::int64_t maximum : {300, 1000, 1130, 2990}) {
    fakeNow = START;
    auto timer = started(maximum, maximum);
    const int testsBefore = timerTestCount();
    std::int64_t stoppedAt = -1;
    for (std::uint64_t nodes = 0; nodes < 100 * 10000; nodes += 10) {
      fakeNow = START + static_cast<std::int64_t>(nodes / 100);
      try {
        timer->pollStop(nodes);
      } catch (const misc::NoMoreTime&) {
        stoppedAt = fakeNow - START;
        break;
      }
    }
    EXPECT_GT(stoppedAt, maximum) << maximum;
    EXPECT_LE(stoppedAt, maximum + 2) << maximum;
    EXPECT_LE(timerTestCount() - testsBefore, 40) << maximum;
  }
}

TEST_F(SearchTimerTest, NextMarkFollowsTheSlowerOfAverageAndRecentRate) {
  // The first test: 100000 nodes in 0.9 s. The second, a second later, with the given nodes since:
  // the average is the count over 2.0 s (1.9 s and the 0.1 s the rate adds), the recent rate the
  // nodes since over 1 s, and the next test comes a quarter second of the slower rate on.
  const struct {
    const char* name;
    std::uint64_t nodesSinceFirst;
    std::uint64_t nextMarkIncrement;
  } cases[] = {
      {"rate fell to a quarter: the recent rate", 25000, 6250},
      {"a mate search's nodes added at once: the average", 900000, 125000},
  };
  for (const auto& c : cases) {
    fakeNow = START;
    auto timer = started(60000, 60000);
    fakeNow = START + 900;
    timer->pollStop(100000);
    fakeNow = START + 1900;
    const std::uint64_t nodes = 100000 + c.nodesSinceFirst;
    timer->pollStop(nodes);
    EXPECT_EQ(timer->common->nextFullTestMark, nodes + c.nextMarkIncrement) << c.name;
  }
}

TEST_F(SearchTimerTest, SearchWhoseRateFallsStopsJustPastItsMaximum) {
  // A search that polls every 10 nodes and whose node rate falls at a given time. Aimed at the
  // limit with the search's average rate, the last test would come hundreds of milliseconds late.
  const struct {
    const char* name;
    std::int64_t fastPerMs, slowPerMs, fallAt, maximum;
  } cases[] = {
      {"rate halves 200 ms before the limit", 100, 50, 1800, 2000},
      {"rate halves just after a test", 100, 50, 2760, 3000},
      {"rate falls to an eighth early on", 400, 50, 1000, 3000},
  };
  for (const auto& c : cases) {
    fakeNow = START;
    auto timer = started(c.maximum, c.maximum);
    const std::uint64_t nodesAtFall = static_cast<std::uint64_t>(c.fastPerMs * c.fallAt);
    std::int64_t stoppedAt = -1;
    for (std::uint64_t nodes = 0; nodes < nodesAtFall + 100000000; nodes += 10) {
      const std::int64_t ms = nodes < nodesAtFall
                                  ? static_cast<std::int64_t>(nodes) / c.fastPerMs
                                  : c.fallAt + static_cast<std::int64_t>(nodes - nodesAtFall) / c.slowPerMs;
      fakeNow = START + ms;
      try {
        timer->pollStop(nodes);
      } catch (const misc::NoMoreTime&) {
        stoppedAt = ms;
        break;
      }
    }
    EXPECT_GT(stoppedAt, c.maximum) << c.name;
    EXPECT_LE(stoppedAt, c.maximum + 5) << c.name;
  }
}

// Records the calls it gets, with a name, into a shared log.
class RecordingMonitor : public SearchMonitor {
 public:
  RecordingMonitor(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void timeInfo(std::uint64_t nodes, double seconds) override {
    log_.push_back(name_ + " time " + std::to_string(nodes) + " " + std::to_string(seconds));
  }
  void hashStatus(double ratio) override { log_.push_back(name_ + " hash " + std::to_string(ratio)); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST_F(SearchTimerTest, MonitorsHearEveryFourthTestInOrder) {
  std::vector<std::string> log;
  auto timer = started(60000, 60000);
  timer->addMonitor(std::make_shared<RecordingMonitor>("A", log));
  timer->addMonitor(std::make_shared<RecordingMonitor>("B", log));
  fakeMemory = LIMIT / 2;
  // Steps of three billion nodes stay ahead of the next mark (at most 2^31 - 1 ahead).
  std::uint64_t nodes = 0;
  for (int test = 1; test <= 4; ++test) {
    fakeNow = START + 250 * test;
    nodes = (std::uint64_t{1} << 32) + 5 + static_cast<std::uint64_t>(test) * 3000000000ull;
    timer->testStop(nodes);
    if (test < 4) {
      EXPECT_TRUE(log.empty()) << test;
    }
  }
  const std::string count = std::to_string(nodes);
  EXPECT_EQ(count, "16294967301") << "past 32 bits";
  EXPECT_EQ(log, (std::vector<std::string>{"A time " + count + " 1.000000", "A hash 0.500000",
                                           "B time " + count + " 1.000000", "B hash 0.500000"}))
      << "the whole node count";

  // With a node limit the full tests come every hundredth of a second, and the reports every
  // hundredth test.
  log.clear();
  setMemoryTestStateForTesting(0, 0.0, 0);
  auto limited = started(60000, 60000);
  limited->common->nodeLimit = ~0ull - 1;
  limited->addMonitor(std::make_shared<RecordingMonitor>("C", log));
  for (int test = 1; test <= 100; ++test) {
    fakeNow += 10;
    limited->testStop(static_cast<std::uint64_t>(test) * 1000000);
    if (test < 100) {
      ASSERT_TRUE(log.empty()) << test;
    }
  }
  EXPECT_EQ(log.size(), 2u);
}

// Where a searcher double is held inside its test, as if the scheduler had switched it out there.
enum class HeldAt { NOWHERE, SEARCH_CLOCK, STEADY_CLOCK, PROCESSOR_CLOCK, MEMORY_READING, REPORT };
std::atomic<HeldAt> heldAt{HeldAt::NOWHERE};
test::HoldPoint hold;
std::atomic<std::int64_t> heldSteady{0};

void passing(HeldAt at) {
  if (heldAt.load() == at) hold.pass();
}

class HoldingMonitor : public SearchMonitor {
 public:
  void timeInfo(std::uint64_t, double) override { passing(HeldAt::REPORT); }
};

// Another thread hands the running search a new coefficient and new limits and reads its start
// (the game's thread, when the opponent played the move that a run on its time searches) while the
// searcher is held somewhere inside a test of its limits: a clock reading, the memory reading, a
// monitor's report (which writes to a GUI that may stop reading). The other thread never waits for
// it: a searcher switched out on a busy processor would hold it up until it ran again.
TEST_F(SearchTimerTest, OtherThreadsNeverWaitForASearcherHeldInsideItsTest) {
  constexpr auto BOUND = std::chrono::seconds(2);
  setTimerClockForTesting([] {
    passing(HeldAt::SEARCH_CLOCK);
    return fakeNow.load();
  });
  setTimerMemoryReadingForTesting([] {
    passing(HeldAt::MEMORY_READING);
    return fakeMemory.load();
  });
  // Each steady reading 20 ms after the last: every reading may hold a wait, so the processor
  // clock is read at each.
  setStallClocksForTesting(
      [] {
        passing(HeldAt::STEADY_CLOCK);
        return heldSteady.fetch_add(20000);
      },
      [] {
        passing(HeldAt::PROCESSOR_CLOCK);
        return heldSteady.load();
      });
  const struct {
    const char* name;
    HeldAt at;
    bool mateSearch;  // held in a mate search's poll, else in the searcher's full test
  } cases[] = {
      {"the thread's processor clock", HeldAt::PROCESSOR_CLOCK, false},
      {"the thread's processor clock, a mate search's poll", HeldAt::PROCESSOR_CLOCK, true},
      {"the steady clock", HeldAt::STEADY_CLOCK, false},
      {"the search clock", HeldAt::SEARCH_CLOCK, false},
      {"the search clock, a mate search's poll", HeldAt::SEARCH_CLOCK, true},
      {"the memory reading", HeldAt::MEMORY_READING, false},
      {"a monitor's report", HeldAt::REPORT, false},
  };
  for (const auto& c : cases) {
    fakeNow = START;
    fakeMemory = LIMIT / 2;
    auto timer = started(60000, 60000);
    timer->addMonitor(std::make_shared<HoldingMonitor>());
    SearchTimerCommon& common = *timer->common;
    // A first test, so that the held one follows a reading of the same search.
    timer->testStop(1);
    setMemoryTestStateForTesting(0, 0.0, 3);  // the next full test reports
    fakeNow = START + 300;
    heldAt = c.at;
    hold.arm();
    std::thread searcher([&] {
      try {
        if (c.mateSearch) {
          common.testNow = true;
          SearchTimer::pollMateSearch(timer.get());
        } else {
          timer->testStop(2);
        }
      } catch (const std::exception& e) {
        ADD_FAILURE() << c.name << ": " << e.what();
      }
    });
    EXPECT_TRUE(hold.waitUntilHeld(std::chrono::seconds(10))) << c.name << ": the searcher never came there";
    auto handOver = std::async(std::launch::async, [&] {
      common.setNextIterationCoefficient(1.5);
      common.setTimeLimits(30000, 40000);
      return common.searchStartTime();
    });
    EXPECT_EQ(handOver.wait_for(BOUND), std::future_status::ready)
        << c.name << ": the other thread waits for the held searcher";
    hold.release();
    searcher.join();
    EXPECT_EQ(handOver.get(), START) << c.name;
    EXPECT_EQ(common.nextIterationCoefficient, 1.5) << c.name;
    EXPECT_EQ(common.standardTime, 30000) << c.name;
    EXPECT_EQ(common.maxTime, 40000) << c.name;
    heldAt = HeldAt::NOWHERE;
  }
  setStallClocksForTesting(nullptr, nullptr);
  clearRecordedStallForTesting();
}

TEST_F(SearchTimerTest, MemoryTestBranches) {
  const struct {
    const char* name;
    std::uint64_t mark;
    double threshold;
    double ratio;
    std::uint64_t nodes;
    bool stops;
    std::uint64_t markAfter;
    double thresholdAfter;
  } cases[] = {
      {"no mark yet never stops", 0, 0.0, 0.95, 5000, false, 0, 0.95},
      {"low use refreshes the mark", 1000, 0.9, 0.5, 1200, false, 1200, 0.82},
      {"low use keeps a larger mark", 2000, 0.9, 0.5, 1200, false, 2000, 0.82},
      {"band 0.82 changes nothing", 1000, 0.86, 0.82, 5000, false, 1000, 0.86},
      {"band 0.85 changes nothing", 1000, 0.86, 0.85, 5000, false, 1000, 0.86},
      {"growing use near the mark stops", 1000, 0.82, 0.86, 900, true, 1000, 0.82},
      {"growing use far below the mark", 1000, 0.82, 0.86, 800, false, 1000, 0.86},
      {"use not growing", 1000, 0.9, 0.86, 900, false, 1000, 0.9},
      {"past the mark stops", 1000, 0.9, 0.86, 1001, true, 1000, 0.9},
      {"heavy use shrinks the mark", 1000, 0.82, 0.9, 850, true, 900, 0.88},
      {"heavy use below the cap", 1000, 0.82, 0.875, 850, true, 900, 0.875},
      {"heavy use, threshold above", 1000, 0.95, 0.9, 850, true, 1000, 0.95},
      {"heavy use far below the mark", 1000, 0.95, 0.9, 700, false, 1000, 0.95},
      {"use past the limit stops without a mark", 0, 0.0, 1.01, 5000, true, 0, 0.88},
      {"use past the limit stops far below the mark", 1000, 0.95, 1.01, 100, true, 900, 0.88},
  };
  for (const auto& c : cases) {
    setMemoryTestStateForTesting(c.mark, c.threshold, 3);
    fakeMemory = static_cast<std::uint64_t>(std::llround(c.ratio * static_cast<double>(LIMIT)));
    fakeNow = START;
    auto timer = started(60000, 60000);
    std::vector<std::string> log;
    timer->addMonitor(std::make_shared<RecordingMonitor>("M", log));
    zuk::test::StderrCapture capture;
    if (c.stops) {
      EXPECT_THROW(timer->testStop(c.nodes), NoMoreMemory) << c.name;
      EXPECT_EQ(
          capture.text(), "stop by memory full " +
                              [&] {
                                std::ostringstream os;
                                os << c.ratio;
                                return os.str();
                              }() +
                              " " + std::to_string(c.nodes) + "\n")
          << c.name;
      EXPECT_EQ(timer->common->stopReason, SearchTimerCommon::MEMORY) << c.name;
      EXPECT_TRUE(log.empty()) << c.name << ": the monitors are not told";
    } else {
      EXPECT_NO_THROW(timer->testStop(c.nodes)) << c.name;
      EXPECT_EQ(capture.text(), "") << c.name;
      EXPECT_EQ(log.size(), 2u) << c.name;
    }
    EXPECT_EQ(memoryNodeMark(), c.markAfter) << c.name;
    EXPECT_DOUBLE_EQ(memoryRatioThreshold(), c.thresholdAfter) << c.name;
  }
}

// A table filling up: use grows by a fixed number of bytes a node from a base (smoothly, or a
// block at a time as the table's pool takes memory), at a fixed node rate, and the searcher
// polls at every node. Whatever the rate, the stop comes once use is past
// the stop level and before it is 10 % past the limit, also when the whole room fills in a moment.
TEST_F(SearchTimerTest, FillingTableStopsWithin10PercentOfTheLimit) {
  const struct {
    const char* name;
    std::uint64_t mark;  // from earlier searches
    double base;         // use before the search, as a share of the limit
    std::uint64_t bytesPerNode;
    std::uint64_t nodesPerMs;
    std::uint64_t block;  // the use rises a block at a time (0: smoothly)
  } cases[] = {
      {"slow fill", 0, 0.3, 1, 100, 0},
      {"room filled in about a second", 0, 0.3, 1, 700, 0},
      {"room filled in a tenth of a second", 0, 0.3, 10, 700, 0},
      {"fast fill from a large base", 0, 0.7, 20, 2000, 0},
      {"fast fill after a search that set a mark", 50000, 0.3, 5, 3000, 0},
      {"fast fill with a mark from a larger search", 5000000, 0.3, 5, 3000, 0},
      {"fast fill in blocks of 8 % of the limit", 0, 0.3, 10, 3000, LIMIT * 8 / 100},
      {"fast fill in blocks, with a mark", 50000, 0.3, 10, 3000, LIMIT * 8 / 100},
  };
  for (const auto& c : cases) {
    setMemoryTestStateForTesting(c.mark, 0.82, 0);
    const std::uint64_t base = static_cast<std::uint64_t>(c.base * static_cast<double>(LIMIT));
    auto timer = started(6000000, 6000000);
    test::StderrCapture capture;
    std::uint64_t nodes = 0;
    try {
      // Twice the limit is far past any sound stop: the case has failed.
      for (; nodes * c.bytesPerNode < 2 * LIMIT; ++nodes) {
        fakeNow = START + static_cast<std::int64_t>(nodes / c.nodesPerMs);
        const std::uint64_t grown = nodes * c.bytesPerNode;
        fakeMemory = base + (c.block == 0 ? grown : (grown + c.block - 1) / c.block * c.block);
        timer->pollStop(nodes);
      }
    } catch (const NoMoreMemory&) {}
    const double ratio = static_cast<double>(fakeMemory.load()) / static_cast<double>(LIMIT);
    EXPECT_GT(ratio, 0.85) << c.name;
    EXPECT_LE(ratio, 1.1) << c.name;
  }
}

TEST_F(SearchTimerTest, MemoryStopMessageAndExceptionText) {
  setMemoryTestStateForTesting(1000, 0.82, 3);
  fakeMemory = 856700;
  auto timer = started(60000, 60000);
  zuk::test::StderrCapture capture;
  try {
    timer->testStop(999);
    ADD_FAILURE() << "no stop";
  } catch (const NoMoreMemory& e) {
    EXPECT_STREQ(e.what(), "memory exhausted");
  }
  EXPECT_EQ(capture.text(), "stop by memory full 0.8567 999\n");
}

TEST_F(SearchTimerTest, LimitZeroOrReadingZeroNeverStops) {
  setMemoryTestStateForTesting(10, 0.82, 3);
  LibraryConfig::setMemoryUseLimit(0);
  fakeMemory = 5000;
  auto timer = started(60000, 60000);
  EXPECT_NO_THROW(timer->testStop(100000));
  EXPECT_EQ(memoryNodeMark(), 10u) << "no memory test without a limit";
  LibraryConfig::setMemoryUseLimit(LIMIT);
  setMemoryTestStateForTesting(10, 0.82, 3);
  fakeMemory = 0;
  auto second = started(60000, 60000);
  EXPECT_NO_THROW(second->testStop(100000));
  EXPECT_EQ(memoryNodeMark(), 100000u) << "a reading of 0 counts as low use";
}

TEST_F(SearchTimerTest, AdjustMemoryNodeMarkTruncates) {
  setMemoryTestStateForTesting(999, 0.0, 0);
  adjustMemoryNodeMark(0.9);
  EXPECT_EQ(memoryNodeMark(), 899u);
}

TEST_F(SearchTimerTest, StopRequestFromAnotherThread) {
  auto timer = started(SearchTimerCommon::NOT_SET, SearchTimerCommon::NOT_SET);
  std::atomic<bool> polling{false};
  std::atomic<bool> stopped{false};
  std::thread search([&] {
    try {
      for (std::uint64_t nodes = 0;; ++nodes) {
        timer->pollStop(nodes);
        polling = true;
      }
    } catch (const misc::NoMoreTime&) {
      stopped = true;
    }
  });
  while (!polling) std::this_thread::yield();
  timer->common->requestStop();
  search.join();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(timer->common->stopReason, SearchTimerCommon::REQUESTED);
}

}  // namespace
}  // namespace zuk::search

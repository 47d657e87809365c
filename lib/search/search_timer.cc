#include "search/search_timer.h"

#include "core/library_config.h"
#include "core/no_more_memory.h"
#include "core/no_more_time.h"
#include "core/platform.h"
#include "search/deadline_timer.h"
#include "search/search_monitor.h"

#include <algorithm>
#include <iostream>

namespace zuk::search {
namespace {

std::atomic<std::uint64_t> nodeMark{0};
std::atomic<double> ratioThreshold{0.0};
std::atomic<int> testCount{0};

std::uint64_t realMemoryReading() { return residentMemoryUse(); }

std::atomic<TimerClock> clockHook{&misc::nowMilliseconds};
std::atomic<TimerMemoryReading> memoryHook{&realMemoryReading};

std::int64_t now() { return clockHook.load(std::memory_order_relaxed)(); }

// The node increment to the next full test, kept within a signed 32-bit value.
std::int32_t nextTestIncrement(double share, double nodesPerSecond) {
  const double increment = share * nodesPerSecond / 100;
  if (!(increment < 2147483647.0)) return 2147483647;
  return static_cast<std::int32_t>(increment);
}

// The start and limits as a test loads them, once.
struct Limits {
  std::int64_t start;
  std::int64_t standard;
  std::int64_t maximum;
};

Limits limitsOf(const SearchTimerCommon& c) {
  return {c.startTime.load(std::memory_order_acquire), c.standardTime.load(std::memory_order_acquire),
          c.maxTime.load(std::memory_order_acquire)};
}

// Whether the clock has passed the hard limit, or the standard one while the root move is settled.
bool pastTimeLimit(const Limits& limits, bool stable, std::int64_t now) {
  const double elapsed = static_cast<double>(now - limits.start) / 1000.0;
  return elapsed > static_cast<double>(limits.maximum) / 1000.0 ||
         (stable && elapsed > static_cast<double>(limits.standard) / 1000.0);
}

// The deadlines of the record's start and limits, read under the timer thread's lock.
deadline_timer::Deadlines deadlinesOf(const void* owner) {
  const SearchTimerCommon& c = *static_cast<const SearchTimerCommon*>(owner);
  // The first millisecond past the limit (the limits are compared strictly), one more for the two
  // clocks' start readings, each truncated to a millisecond: a flag raised before the search's
  // clock has passed the limit would be spent on a test that finds nothing.
  const std::int64_t start = c.startSteadyTime.load(std::memory_order_acquire);
  const auto deadline = [&](std::int64_t limit) {
    constexpr std::int64_t FAR = std::int64_t{1} << 50;
    if (limit == SearchTimerCommon::NOT_SET || limit > FAR || limit < -FAR) return deadline_timer::NONE;
    return start + limit + 2;
  };
  const std::int64_t standard = c.standardTime.load(std::memory_order_acquire);
  if (standard == SearchTimerCommon::NOT_SET) return {};
  return {deadline(standard), deadline(c.maxTime.load(std::memory_order_acquire))};
}

// Measures the rate since the last sample once the interval is long enough to tell (a filling
// table brings the full tests to a few milliseconds apart), and returns the latest measured rate,
// or none (infinity) before the first.
double updateRecentRate(SearchTimerCommon& c, std::uint64_t nodes, std::int64_t now) {
  constexpr std::int64_t SHORTEST_INTERVAL = 10;
  const std::int64_t interval = now - c.rateSampleTime;
  if (interval >= SHORTEST_INTERVAL && nodes >= c.rateSampleNodes) {
    c.recentNodesPerSecond = static_cast<double>(nodes - c.rateSampleNodes) * 1000.0 / static_cast<double>(interval);
    c.rateSampleTime = now;
    c.rateSampleNodes = nodes;
  }
  return c.recentNodesPerSecond > 0.0 ? c.recentNodesPerSecond : std::numeric_limits<double>::infinity();
}

}  // namespace

SearchTimerCommon::SearchTimerCommon() : startTime(now()), startSteadyTime(deadline_timer::steadyNow()) {}

SearchTimerCommon::~SearchTimerCommon() { deadline_timer::cancel(testNow); }

void SearchTimerCommon::scheduleDeadlines() { deadline_timer::schedule(testNow, &deadlinesOf, this); }

void SearchTimerCommon::startSearch() {
  const std::int64_t time = now();
  startTime.store(time, std::memory_order_release);
  startSteadyTime.store(deadline_timer::steadyNow(), std::memory_order_release);
  nextTestMark = 0;
  nextFullTestMark = 0;
  testNow.store(false, std::memory_order_relaxed);
  nodesPerSecond = 0.0;
  lastTestTime = time;
  recentNodesPerSecond = 0.0;
  rateSampleTime = time;
  rateSampleNodes = 0;
  memoryGrowthNodes = 0;
  memoryGrowthUse = 0;
  memoryBytesPerNode = 0.0;
  scheduleDeadlines();
}

void SearchTimerCommon::setTimeLimits(std::int64_t standard, std::int64_t maximum) {
  standardTime.store(standard, std::memory_order_release);
  maxTime.store(maximum, std::memory_order_release);
  scheduleDeadlines();
}

void SearchTimerCommon::applyTimeLimits(std::int64_t held, std::int64_t standard, std::int64_t maximum) {
  // The maximum first: a setter stores the standard time first, so either this sees the setter's
  // maximum, or the exchange fails on its standard time, or the setter's stores come after it. The
  // maximum is exchanged too: a setter's maximum stored in between stays, one stored after wins.
  if (maxTime.load(std::memory_order_acquire) != held) return;
  std::int64_t expected = held;
  if (!standardTime.compare_exchange_strong(expected, standard, std::memory_order_acq_rel)) return;
  expected = held;
  maxTime.compare_exchange_strong(expected, maximum, std::memory_order_acq_rel);
  nextTestMark = 0;
  scheduleDeadlines();
}

SearchTimer::SearchTimer() : common(std::make_shared<SearchTimerCommon>()) {}

SearchTimer::~SearchTimer() = default;

void SearchTimer::throwStop() const {
  if (common->stopReason.load(std::memory_order_acquire) == SearchTimerCommon::MEMORY)
    throw NoMoreMemory();  // "memory exhausted"
  throw misc::NoMoreTime("time limit over");
}

void SearchTimer::runTest(std::uint64_t nodes, bool polled) {
  double elapsed = 0.0;
  double ratio = 0.0;
  bool memoryFull = false;
  const bool report = measure(nodes, polled, elapsed, ratio, memoryFull);
  if (memoryFull) {
    std::cerr << "stop by memory full " << ratio << " " << nodes << "\n";
    throwStop();
  }
  if (!report) return;
  for (const std::shared_ptr<SearchMonitor>& monitor : common->monitors) {
    monitor->timeInfo(nodes, elapsed);
    monitor->hashStatus(ratio);
  }
}

bool SearchTimer::measure(std::uint64_t nodes, bool polled, double& elapsed, double& ratio, bool& memoryFull) {
  SearchTimerCommon& c = *common;
  if (c.stopFlag.load(std::memory_order_acquire)) throwStop();
  // Cleared before the limits are loaded: a flag raised for limits stored since is seen with them.
  c.testNow.exchange(false, std::memory_order_acquire);
  const Limits limits = limitsOf(c);
  if (polled && limits.standard == SearchTimerCommon::NOT_SET) {
    // The next test is CLOCK_INTERVAL nodes on here too: a search without a standard time (a run
    // on the opponent's time) would otherwise test at every node.
    c.nextTestMark = nodes + SearchTimer::CLOCK_INTERVAL;
    return false;
  }

  const std::int64_t time = now();
  stallMeter_.read(c.startSteadyTime.load(std::memory_order_relaxed));
  elapsed = static_cast<double>(time - limits.start) / 1000.0;
  if (pastTimeLimit(limits, c.stable, time) || nodes > c.nodeLimit) {
    c.stopReason.store(SearchTimerCommon::TIME_OR_NODES, std::memory_order_relaxed);
    c.stopFlag.store(true, std::memory_order_release);
    throwStop();
  }
  c.nextTestMark = nodes + SearchTimer::CLOCK_INTERVAL;
  // The full test a quarter of a second after the last one by the clock (a hundredth with a node
  // limit), or sooner when the node rate or the memory growth brought its mark forward.
  const std::int64_t fullTestPeriod = c.nodeLimit != SearchTimerCommon::NO_NODE_LIMIT ? 10 : 250;
  bool report = false;
  if (nodes >= c.nextFullTestMark || time - c.lastTestTime >= fullTestPeriod)
    report = fullTest(nodes, time, ratio, memoryFull);
  c.nextTestMark = std::min(c.nextTestMark, c.nextFullTestMark);
  return report;
}

bool SearchTimer::fullTest(std::uint64_t nodes, std::int64_t time, double& ratio, bool& memoryFull) {
  SearchTimerCommon& c = *common;
  const std::int64_t start = c.startTime.load(std::memory_order_relaxed);
  c.nodesPerSecond = static_cast<double>(nodes) / (static_cast<double>(time - start) / 1000.0 + 0.1);
  const bool nodeLimited = c.nodeLimit != SearchTimerCommon::NO_NODE_LIMIT;
  const int period = nodeLimited ? 100 : 4;
  const double share = nodeLimited ? 1.0 : 25.0;
  const double rate = std::min(c.nodesPerSecond, updateRecentRate(c, nodes, time));
  c.nextFullTestMark = nodes + static_cast<std::uint64_t>(nextTestIncrement(share, rate));
  c.lastTestTime = time;

  // The memory test at every full test; the reports about once a second (every hundredth test
  // with a node limit).
  const int count = testCount.fetch_add(1, std::memory_order_relaxed) + 1;
  memoryFull = runMemoryTest(nodes, ratio);
  return !memoryFull && count % period == 0;
}

bool SearchTimer::mustStopNow() {
  SearchTimerCommon& c = *common;
  if (c.stopFlag.load(std::memory_order_acquire)) return true;
  c.testNow.exchange(false, std::memory_order_acquire);
  const Limits limits = limitsOf(c);
  if (limits.standard == SearchTimerCommon::NOT_SET) return false;
  const std::int64_t time = now();
  stallMeter_.read(c.startSteadyTime.load(std::memory_order_relaxed));
  if (!pastTimeLimit(limits, c.stable, time)) return false;
  c.stopReason.store(SearchTimerCommon::TIME_OR_NODES, std::memory_order_relaxed);
  c.stopFlag.store(true, std::memory_order_release);
  return true;
}

bool SearchTimer::runMemoryTest(std::uint64_t nodes, double& ratio) {
  const std::uint64_t limit = LibraryConfig::memoryUseLimit();
  if (limit == 0) return false;  // no limit to compare with
  const std::uint64_t use = memoryHook.load(std::memory_order_relaxed)();
  scheduleByMemoryGrowth(nodes, use, limit);
  ratio = static_cast<double>(use) / static_cast<double>(limit);
  const std::uint64_t mark = nodeMark.load(std::memory_order_relaxed);
  const double threshold = ratioThreshold.load(std::memory_order_relaxed);
  const double n = static_cast<double>(nodes);
  if (ratio > 0.85) {
    // The node mark predicts the use from the node count; a use past the limit itself stops
    // whatever it predicts (a mark from a search whose nodes took less memory, or none yet).
    const bool stop =
        ratio > 1.0 || (mark != 0 && (mark < nodes || (ratio > threshold && n > 0.85 * static_cast<double>(mark)) ||
                                      (ratio > 0.87 && n > 0.8 * static_cast<double>(mark))));
    if (!stop) {
      ratioThreshold.store(std::max(threshold, ratio), std::memory_order_relaxed);
      return false;
    }
    if (ratio > 0.87 && ratio > threshold) {
      ratioThreshold.store(std::min(ratio, 0.88), std::memory_order_relaxed);
      nodeMark.store(static_cast<std::uint64_t>(static_cast<double>(mark) * 0.9), std::memory_order_relaxed);
    }
    common->stopReason.store(SearchTimerCommon::MEMORY, std::memory_order_relaxed);
    common->memoryStopped.store(true, std::memory_order_relaxed);
    common->stopFlag.store(true, std::memory_order_release);
    return true;
  }
  if (ratio < 0.82) {
    nodeMark.store(std::max(mark, nodes), std::memory_order_relaxed);
    ratioThreshold.store(0.82, std::memory_order_relaxed);
  }
  return false;
}

void SearchTimer::scheduleByMemoryGrowth(std::uint64_t nodes, std::uint64_t use, std::uint64_t limit) {
  SearchTimerCommon& c = *common;
  if (c.memoryGrowthUse == 0) {
    // The search's first reading: where growth is measured from.
    c.memoryGrowthUse = use;
    c.memoryGrowthNodes = nodes;
    return;
  }
  // The use rises in steps (the table's pool takes a block at a time) and stays flat between
  // them, so the rate is measured from one rise to the next and kept over the flat readings.
  if (use > c.memoryGrowthUse && nodes > c.memoryGrowthNodes) {
    c.memoryBytesPerNode =
        static_cast<double>(use - c.memoryGrowthUse) / static_cast<double>(nodes - c.memoryGrowthNodes);
    c.memoryGrowthUse = use;
    c.memoryGrowthNodes = nodes;
  }
  if (c.memoryBytesPerNode <= 0.0) return;
  const double step = MEMORY_GROWTH_PER_TEST * static_cast<double>(limit) / c.memoryBytesPerNode;
  const std::uint64_t increment = step < 1.0 ? 1 : step > 2147483647.0 ? 2147483647 : static_cast<std::uint64_t>(step);
  c.nextFullTestMark = std::min(c.nextFullTestMark, nodes + increment);
}

std::uint64_t memoryNodeMark() { return nodeMark.load(std::memory_order_relaxed); }
double memoryRatioThreshold() { return ratioThreshold.load(std::memory_order_relaxed); }
int timerTestCount() { return testCount.load(std::memory_order_relaxed); }

void adjustMemoryNodeMark(double factor) {
  nodeMark.store(static_cast<std::uint64_t>(static_cast<double>(nodeMark.load(std::memory_order_relaxed)) * factor),
                 std::memory_order_relaxed);
}

std::int64_t searchClockNow() { return now(); }

void setTimerClockForTesting(TimerClock clock) { clockHook.store(clock ? clock : &misc::nowMilliseconds); }
void setTimerMemoryReadingForTesting(TimerMemoryReading reading) {
  memoryHook.store(reading ? reading : &realMemoryReading);
}
void setMemoryTestStateForTesting(std::uint64_t mark, double threshold, int count) {
  nodeMark.store(mark);
  ratioThreshold.store(threshold);
  testCount.store(count);
}

}  // namespace zuk::search

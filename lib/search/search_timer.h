#ifndef ZUK_SEARCH_SEARCH_TIMER_H
#define ZUK_SEARCH_SEARCH_TIMER_H

#include "core/spin_lock.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace zuk::search {

class SearchMonitor;

// The limits and measurements of one running search, shared between the searcher (through its
// SearchTimer) and the player that runs it. The player sets the limits and reads the start time
// under the lock while the search runs; another thread stops the search by writing the reason and
// then the flag, without the lock, and the searcher sees the flag at its next poll.
struct SearchTimerCommon {
  static constexpr std::int64_t NOT_SET = std::numeric_limits<std::int64_t>::max();
  static constexpr std::uint64_t NO_NODE_LIMIT = std::numeric_limits<std::uint64_t>::max();

  // Stop reasons.
  static constexpr int NOT_STOPPED = 0;
  static constexpr int TIME_OR_NODES = 1;
  static constexpr int MEMORY = 2;
  static constexpr int REQUESTED = 3;

  SearchTimerCommon();

  // Before the first iteration: the clock starts and the next full test is due at once. The stop
  // flag and reason are kept: a searcher's record starts clear, so a raised flag is a stop that
  // came after the player registered the search, and clearing it would lose that stop.
  void startSearch();
  // Milliseconds from the start; NOT_SET for none.
  void setTimeLimits(std::int64_t standard, std::int64_t maximum);
  void setNextIterationCoefficient(double coefficient);
  std::int64_t searchStartTime();
  // From any thread, also for an error caught in the root move loop: the search throws NoMoreTime
  // at its next poll.
  void requestStop() {
    stopReason.store(REQUESTED, std::memory_order_relaxed);
    stopFlag.store(true, std::memory_order_release);
  }

  std::int64_t startTime;
  std::int64_t standardTime = NOT_SET;
  std::int64_t maxTime = NOT_SET;
  double nextIterationCoefficient = 4.0;
  std::atomic<bool> stopFlag{false};
  std::atomic<int> stopReason{NOT_STOPPED};
  // Set with a memory stop and never cleared: the searcher's own stop request, made as it unwinds
  // from the stop, overwrites the reason, while the player still tells the user why it stopped.
  std::atomic<bool> memoryStopped{false};
  std::uint64_t nodeLimit = NO_NODE_LIMIT;
  std::int64_t lastTestTime = 0;
  // The node rate since the last test at least a few milliseconds back (0: none measured yet),
  // and that test's time and node count.
  double recentNodesPerSecond = 0.0;
  std::int64_t rateSampleTime = 0;
  std::uint64_t rateSampleNodes = 0;
  std::uint64_t nextTestMark = 0;
  // The node count and the memory use at the last memory test of this search that saw the use
  // rise (use 0: no test yet), and the bytes per node of that rise.
  std::uint64_t memoryGrowthNodes = 0;
  std::uint64_t memoryGrowthUse = 0;
  double memoryBytesPerNode = 0.0;
  double nodesPerSecond = 0.0;
  // While set the standard limit applies; the searcher clears it when the root move is unsettled.
  bool stable = true;
  std::vector<std::shared_ptr<SearchMonitor>> monitors;
  // While set, the search's own USI monitor writes nothing (a run on the opponent's time that is
  // not, or no longer, the move's search); the player sets it, from any thread.
  std::atomic<bool> silent{false};
  SpinLock lock;
};

// The limit checker of a searcher. Searchers call pollStop at every node: a flag test and one
// comparison with the node mark of the next full test. The full test (testStop) reads the clock,
// stops the search by throwing misc::NoMoreTime (time, node limit, stop request) or NoMoreMemory
// (memory nearly full), schedules the next test from the measured node rate (a quarter of a second
// of nodes; a hundredth with a node limit; sooner when a time limit that can stop the search
// falls within that: halfway to the limit, so that the tests close in on it and the last comes
// just past it), runs the memory test and, about once a second, reports time, nodes and memory to
// the monitors.
//
// The memory test reads the process's resident memory. A table filling fast can grow by far more
// than the room left between two tests a quarter of a second apart, so the next test also comes
// before the use, growing at the rate measured between its last two rises, can rise by another
// 4 % of the limit: the stop then comes close to where the use crosses the stop level.
//
// The rate that schedules the tests is the lower of the search's average and the rate since the
// last test at least 10 ms back: the rate falls as the tree deepens (a test due a quarter of a
// second ahead at the average would come far later), and the count jumps when a mate search's
// nodes are added at once (the rate since the last test then overstates it).
//
// A mate search that the searcher runs adds its nodes to the searcher's count only when it
// returns, and never polls the searcher in between; a searcher hands it pollMateSearch (with the
// timer as context), which it calls every few thousand of its nodes, so that a long mate search
// ends soon after a time limit passes or a stop is requested.
//
// Nothing stops a search through pollStop while no standard time is set, except a stop request:
// players must set one.
class SearchTimer {
 public:
  SearchTimer();
  virtual ~SearchTimer();

  void pollStop(std::uint64_t nodes) {
    if (common->stopFlag.load(std::memory_order_acquire)) {
      testStop(nodes);
    } else if (nodes >= common->nextTestMark) {
      std::int64_t standard;
      {
        std::lock_guard<SpinLock> guard(common->lock);
        standard = common->standardTime;
      }
      if (standard != SearchTimerCommon::NOT_SET) testStop(nodes);
    }
  }
  void testStop(std::uint64_t nodes);
  // Whether the search must stop now: a raised stop flag, or a time limit passed (which raises the
  // flag with TIME_OR_NODES, so that the searcher's next poll throws). Never throws.
  bool mustStopNow();
  // A mate search's poll (checkmate::Dfpn::StopPoll); context: the SearchTimer.
  static bool pollMateSearch(void* timer) { return static_cast<SearchTimer*>(timer)->mustStopNow(); }
  [[noreturn]] void throwStop() const;
  // Monitors are added before the search starts.
  void addMonitor(std::shared_ptr<SearchMonitor> monitor) { common->monitors.push_back(std::move(monitor)); }

  std::shared_ptr<SearchTimerCommon> common;

 private:
  // The share of the limit the use may grow by between two memory tests.
  static constexpr double MEMORY_GROWTH_PER_TEST = 0.04;

  // testStop's part under the lock: the limit tests (throwing on a stop), the next test's mark and
  // the memory test. True when the monitors are due a report; memoryFull when the memory test
  // stopped the search.
  bool testUnderLock(std::uint64_t nodes, double& elapsed, double& ratio, bool& memoryFull);
  // Sets ratio to the use over the limit; true when the use stops the search (the stop flag and
  // reason are then set).
  bool runMemoryTest(std::uint64_t nodes, double& ratio);
  // Brings the next full test forward when the use grows fast; remembers where it last rose.
  void scheduleByMemoryGrowth(std::uint64_t nodes, std::uint64_t use, std::uint64_t limit);
};

// The process-wide memory-test state shared by every timer: the largest node count reached while
// memory use was below 82 % of the limit (0: none yet), the ratio above which use counts as still
// growing, and the number of full tests that passed the limit tests.
std::uint64_t memoryNodeMark();
double memoryRatioThreshold();
int timerTestCount();
// The node mark times factor, truncated (the player shrinks it when its table took long to set up).
void adjustMemoryNodeMark(double factor);

// Test seams: the clock (milliseconds) and the resident-memory reading (bytes) the timers use, null
// for the real ones; and the process-wide memory-test state.
using TimerClock = std::int64_t (*)();
using TimerMemoryReading = std::uint64_t (*)();
void setTimerClockForTesting(TimerClock clock);
// The clock the timers and monitors read (milliseconds).
std::int64_t searchClockNow();
void setTimerMemoryReadingForTesting(TimerMemoryReading reading);
void setMemoryTestStateForTesting(std::uint64_t mark, double threshold, int testCount);

}  // namespace zuk::search

#endif

#ifndef ZUK_SEARCH_SEARCH_TIMER_H
#define ZUK_SEARCH_SEARCH_TIMER_H

#include "search/stall_meter.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace zuk::search {

class SearchMonitor;

// The limits and measurements of one running search, shared between the searcher (through its
// SearchTimer) and the player that runs it.
//
// What other threads set or read while the search runs (its start, its standard and maximum time,
// the next-iteration coefficient, the stop flag and reason, the silence) are atomic words: the
// setter stores, the searcher loads at its next test, and neither ever waits for the other, so a
// searcher switched out on a busy processor holds up no thread that hands it a new limit (the
// game's thread when the opponent played the move a run on its time searches). The rest is the
// searcher's own, touched by its thread only: the player sets the node limit and the monitors
// before the search starts, on the thread that runs it.
//
// While a time limit is set, the process's timer thread (deadline_timer.h) raises testNow just
// past the standard time and just past the maximum, measured from the start: the searcher's next
// poll then reads the clock, however few nodes it searches a second. startSearch and
// setTimeLimits move those deadlines; the record's destructor drops them.
struct SearchTimerCommon {
  static constexpr std::int64_t NOT_SET = std::numeric_limits<std::int64_t>::max();
  static constexpr std::uint64_t NO_NODE_LIMIT = std::numeric_limits<std::uint64_t>::max();

  // Stop reasons.
  static constexpr int NOT_STOPPED = 0;
  static constexpr int TIME_OR_NODES = 1;
  static constexpr int MEMORY = 2;
  static constexpr int REQUESTED = 3;

  SearchTimerCommon();
  ~SearchTimerCommon();
  SearchTimerCommon(const SearchTimerCommon&) = delete;
  SearchTimerCommon& operator=(const SearchTimerCommon&) = delete;

  // The searcher's, before the first iteration: the clock starts and the next full test is due at
  // once. The stop flag and reason are kept: a searcher's record starts clear, so a raised flag is
  // a stop that came after the player registered the search, and clearing it would lose that stop.
  void startSearch();
  // From any thread. Milliseconds from the start; NOT_SET for none. The standard time is stored
  // before the maximum (applyTimeLimits relies on it); a test between the two sees the new
  // standard time with the old maximum, as a test a moment earlier would have seen the old one.
  void setTimeLimits(std::int64_t standard, std::int64_t maximum);
  // From any thread.
  void setNextIterationCoefficient(double coefficient) {
    nextIterationCoefficient.store(coefficient, std::memory_order_relaxed);
  }
  // From any thread: the start on the search clock.
  std::int64_t searchStartTime() const { return startTime.load(std::memory_order_acquire); }
  // From the searcher's thread (a monitor of its search): the limits become `standard` and `maximum`
  // while they are still the ones it set, both `held`; limits that another thread set meanwhile
  // stay. The next poll then tests the clock, and the timer thread flags the new times.
  void applyTimeLimits(std::int64_t held, std::int64_t standard, std::int64_t maximum);
  // From any thread, also for an error caught in the root move loop: the search throws NoMoreTime
  // at its next poll.
  void requestStop() {
    stopReason.store(REQUESTED, std::memory_order_relaxed);
    stopFlag.store(true, std::memory_order_release);
  }

  // Hands the timer thread the deadlines of the present start and limits (for a caller that
  // changed the limits in place); from any thread.
  void scheduleDeadlines();

  // ---- Set or read by other threads while the search runs.
  std::atomic<std::int64_t> startTime;
  // The start on the steady clock of the timer thread, which never reads a test's clock double.
  std::atomic<std::int64_t> startSteadyTime;
  std::atomic<std::int64_t> standardTime{NOT_SET};
  std::atomic<std::int64_t> maxTime{NOT_SET};
  std::atomic<double> nextIterationCoefficient{4.0};
  std::atomic<bool> stopFlag{false};
  // Raised by the timer thread when a time limit may have passed: the next poll reads the clock.
  std::atomic<bool> testNow{false};
  std::atomic<int> stopReason{NOT_STOPPED};
  // Set with a memory stop and never cleared: the searcher's own stop request, made as it unwinds
  // from the stop, overwrites the reason, while the player still tells the user why it stopped.
  std::atomic<bool> memoryStopped{false};
  // While set, the search's own USI monitor writes nothing (a run on the opponent's time that is
  // not, or no longer, the move's search); the player sets it, from any thread.
  std::atomic<bool> silent{false};

  // ---- The searcher's own.
  std::uint64_t nodeLimit = NO_NODE_LIMIT;
  // The time of the last full test.
  std::int64_t lastTestTime = 0;
  // The node rate since the last full test at least a few milliseconds back (0: none measured
  // yet), and that test's time and node count.
  double recentNodesPerSecond = 0.0;
  std::int64_t rateSampleTime = 0;
  std::uint64_t rateSampleNodes = 0;
  // The node count at which the next poll tests (the clock's next reading or the next full test,
  // whichever comes first; 0: at once), and at which the next full test is due by the node rate.
  std::uint64_t nextTestMark = 0;
  std::uint64_t nextFullTestMark = 0;
  // The node count and the memory use at the last memory test of this search that saw the use
  // rise (use 0: no test yet), and the bytes per node of that rise.
  std::uint64_t memoryGrowthNodes = 0;
  std::uint64_t memoryGrowthUse = 0;
  double memoryBytesPerNode = 0.0;
  double nodesPerSecond = 0.0;
  // While set the standard limit applies; the searcher clears it when the root move is unsettled.
  bool stable = true;
  std::vector<std::shared_ptr<SearchMonitor>> monitors;
};

// The limit checker of a searcher. Searchers call pollStop at every node: two flag tests and one
// comparison with the node mark of the next test. The clock is read, never forecast: a test comes
// every CLOCK_INTERVAL nodes, and at the next node once the timer thread raises testNow (a time
// limit reached) or a stop is requested, so a search ends at its limit however slowly its nodes
// come. The test (testStop) reads the clock and stops the search by throwing misc::NoMoreTime
// (time, node limit, stop request) or NoMoreMemory (memory nearly full). Each reading of the clock
// also tells the stall meter, which records how long the thread waited for a processor since the
// last reading: the time plan keeps that much more margin for the answers to come. A test takes no
// lock: it loads the limits other threads set, and what it measures is its own.
//
// The full test, a part of some tests, measures the node rate, runs the memory test and, about
// once a second, reports time, nodes and memory to the monitors: a quarter of a second after the
// last one by the clock, or sooner by the node rate (a quarter of a second of nodes; a hundredth,
// and every hundredth reported, with a node limit), so that a search that starts fast tests its
// memory early.
//
// The memory test reads the process's resident memory. A table filling fast can grow by far more
// than the room left between two tests a quarter of a second apart, so the next test also comes
// before the use, growing at the rate measured between its last two rises, can rise by another
// 4 % of the limit: the stop then comes close to where the use crosses the stop level.
//
// The rate that schedules the full tests is the lower of the search's average and the rate since
// the last test at least 10 ms back: the rate falls as the tree deepens, and the count jumps when
// a mate search's nodes are added at once (the rate since the last test then overstates it).
//
// A mate search that the searcher runs adds its nodes to the searcher's count only when it
// returns, and never polls the searcher in between; a searcher hands it pollMateSearch (with the
// timer as context), which it calls every MATE_POLL_INTERVAL of its nodes: the two flags at each
// call, the clock at every MATE_POLLS_PER_CLOCK_READth, so that a long mate search ends soon after
// a time limit passes or a stop is requested.
//
// Nothing stops a search through pollStop while no standard time is set, except a stop request:
// players must set one.
class SearchTimer {
 public:
  // Nodes between two readings of the clock: far below a millisecond at a searcher's usual rate,
  // so a test costs next to nothing a node, and few enough that a search slowed a hundredfold
  // still reads the clock every few milliseconds.
  static constexpr std::uint64_t CLOCK_INTERVAL = 128;
  // A mate search's nodes between two polls, and its polls between two readings of the clock.
  static constexpr std::uint32_t MATE_POLL_INTERVAL = 16;
  static constexpr std::uint32_t MATE_POLLS_PER_CLOCK_READ = 16;

  SearchTimer();
  virtual ~SearchTimer();

  void pollStop(std::uint64_t nodes) {
    if (common->stopFlag.load(std::memory_order_acquire) || common->testNow.load(std::memory_order_relaxed) ||
        nodes >= common->nextTestMark) [[unlikely]]
      runTest(nodes, true);
  }
  // Throws on a stop request; clears testNow; reads the clock and throws past a time limit or the
  // node limit, sets the next test's mark CLOCK_INTERVAL nodes on and runs the full test when it
  // is due. A poll does all but the first two only while a standard time is set.
  void testStop(std::uint64_t nodes) { runTest(nodes, false); }
  // Whether the search must stop now: a raised stop flag, or a time limit passed (which raises the
  // flag with TIME_OR_NODES, so that the searcher's next poll throws). Reads the clock; clears
  // testNow. Never throws.
  bool mustStopNow();
  // A mate search's poll (checkmate::Dfpn::StopPoll); context: the SearchTimer. The flags at each
  // call; the clock (mustStopNow) once a flag is raised and at every MATE_POLLS_PER_CLOCK_READth.
  static bool pollMateSearch(void* timer) { return static_cast<SearchTimer*>(timer)->pollMate(); }
  [[noreturn]] void throwStop() const;
  // Monitors are added before the search starts.
  void addMonitor(std::shared_ptr<SearchMonitor> monitor) { common->monitors.push_back(std::move(monitor)); }

  std::shared_ptr<SearchTimerCommon> common;

 private:
  // The share of the limit the use may grow by between two memory tests.
  static constexpr double MEMORY_GROWTH_PER_TEST = 0.04;

  bool pollMate() {
    if (!common->stopFlag.load(std::memory_order_relaxed) && !common->testNow.load(std::memory_order_relaxed) &&
        ++matePolls_ < MATE_POLLS_PER_CLOCK_READ)
      return false;
    matePolls_ = 0;
    return mustStopNow();
  }

  void runTest(std::uint64_t nodes, bool polled);
  // runTest's measurements: the limit tests (throwing on a stop), the next test's mark and the
  // full test when due. True when the monitors are due a report; memoryFull when the memory test
  // stopped the search.
  bool measure(std::uint64_t nodes, bool polled, double& elapsed, double& ratio, bool& memoryFull);
  // The full test's part of measure, at the clock's reading now.
  bool fullTest(std::uint64_t nodes, std::int64_t now, double& ratio, bool& memoryFull);
  // Sets ratio to the use over the limit; true when the use stops the search (the stop flag and
  // reason are then set).
  bool runMemoryTest(std::uint64_t nodes, double& ratio);
  // Brings the next full test forward when the use grows fast; remembers where it last rose.
  void scheduleByMemoryGrowth(std::uint64_t nodes, std::uint64_t use, std::uint64_t limit);

  // The mate-search polls since the last reading of the clock.
  std::uint32_t matePolls_ = 0;
  // Read with the clock: how long the thread waited for a processor between two readings
  // (stall_meter.h).
  StallMeter stallMeter_;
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

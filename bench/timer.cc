// Nanoseconds per SearchTimer::pollStop when no test is due (the cost a searcher pays at every
// node), per test that reads the clock (every CLOCK_INTERVAL nodes), per full test (the clock, the
// rate and the next mark; every fourth one also the memory reading of the process), and per mate
// search poll (every MATE_POLL_INTERVAL mate-search nodes: the flags, the clock at every
// MATE_POLLS_PER_CLOCK_READth), with the real clock and memory reading.

#include "bench_arguments.h"
#include "median_timing.h"
#include "search/search_timer.h"

#include <cstdint>
#include <cstdio>

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "timer");
  using zuk::search::SearchTimer;
  using zuk::search::SearchTimerCommon;
  constexpr long POLLS = 20000000;
  constexpr long TESTS = 200000;

  SearchTimer timer;
  timer.common->startSearch();
  timer.common->setTimeLimits(3600000, 3600000);
  std::uint64_t nodes = 0;
  timer.pollStop(nodes++);
  timer.common->nextTestMark = ~std::uint64_t{0};
  const double poll = zuk::bench::medianNanosecondsPerOp(POLLS, [&] {
    for (long i = 0; i < POLLS; ++i) timer.pollStop(nodes++);
  });

  // A test is made due by resetting the mark, as the clock's next reading does; the full test is
  // made due by its own mark too.
  timer.common->nextFullTestMark = ~std::uint64_t{0};
  const double clock = zuk::bench::medianNanosecondsPerOp(TESTS, [&] {
    for (long i = 0; i < TESTS; ++i) {
      timer.common->nextTestMark = 0;
      timer.common->nextFullTestMark = ~std::uint64_t{0};
      timer.testStop(nodes++);
    }
  });
  const double full = zuk::bench::medianNanosecondsPerOp(TESTS, [&] {
    for (long i = 0; i < TESTS; ++i) {
      timer.common->nextTestMark = 0;
      timer.common->nextFullTestMark = 0;
      timer.testStop(nodes++);
    }
  });
  bool stops = false;
  const double mate = zuk::bench::medianNanosecondsPerOp(POLLS, [&] {
    for (long i = 0; i < POLLS; ++i) stops |= SearchTimer::pollMateSearch(&timer);
  });
  std::printf("pollStop, no test due   %8.2f ns\n", poll);
  std::printf("clock test (testStop)   %8.1f ns\n", clock);
  std::printf("full test (testStop)    %8.1f ns\n", full);
  std::printf("mate search poll        %8.2f ns%s\n", mate, stops ? " (stopped)" : "");
  return 0;
}

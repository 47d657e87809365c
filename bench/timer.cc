// Nanoseconds per SearchTimer::pollStop when no test is due (the cost a searcher pays at every
// node) and per full test (clock readings, rate and next mark; every fourth one also the memory
// reading of the process), with the real clock and memory reading.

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
  timer.common->nextTestMark = ~std::uint64_t{0};
  std::uint64_t nodes = 0;
  const double poll = zuk::bench::medianNanosecondsPerOp(POLLS, [&] {
    for (long i = 0; i < POLLS; ++i) timer.pollStop(nodes++);
  });

  // Each full test is made due by resetting the mark, as at the start of a search.
  const double full = zuk::bench::medianNanosecondsPerOp(TESTS, [&] {
    for (long i = 0; i < TESTS; ++i) {
      timer.common->nextTestMark = 0;
      timer.testStop(nodes++);
    }
  });
  std::printf("pollStop, no test due   %8.2f ns\n", poll);
  std::printf("full test (testStop)    %8.1f ns\n", full);
  return 0;
}

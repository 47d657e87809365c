#ifndef ZUK_BENCH_MEDIAN_TIMING_H
#define ZUK_BENCH_MEDIAN_TIMING_H

// Timing for the benchmark programs: a run is repeated and the median taken, so that one
// disturbed repetition (another process, a frequency change) does not move the figure.

#include <algorithm>
#include <chrono>
#include <vector>

namespace zuk::bench {

constexpr int REPETITIONS = 7;

// The median over REPETITIONS calls of run, in ns per operation when each call does ops of them.
template <class F>
double medianNanosecondsPerOp(long ops, F&& run) {
  std::vector<double> samples;
  for (int r = 0; r < REPETITIONS; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const auto stop = std::chrono::steady_clock::now();
    samples.push_back(std::chrono::duration<double, std::nano>(stop - start).count() / static_cast<double>(ops));
  }
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

}  // namespace zuk::bench

#endif

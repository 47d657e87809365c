// Reports the time of the start-up table construction sequence. The sequence runs once per
// process, before main, so the program measures fresh processes: it starts itself again a
// number of times and reports the spread, then the per-step times of its own start-up.
#include "bench_arguments.h"
#include "core/global_tables.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int RUNS = 15;

std::string ownPath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<std::size_t>(n));
}

// Nanoseconds of a fresh process's start-up sequence, or -1 when the child could not be run.
long long measureFreshProcess(const std::string& self) {
  const std::string command = "'" + self + "' --child";
  FILE* child = popen(command.c_str(), "r");
  if (child == nullptr) return -1;
  long long nanoseconds = -1;
  if (std::fscanf(child, "%lld", &nanoseconds) != 1) nanoseconds = -1;
  pclose(child);
  return nanoseconds;
}

double toMilliseconds(long long nanoseconds) { return static_cast<double>(nanoseconds) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  // "--child" is the program's own call of itself, one fresh process to measure.
  zuk::bench::Arguments arguments(argc, argv, "usage: startup   (no arguments: runs its fixed suite)");
  const bool child = arguments.take("--child");
  arguments.finish();
  if (child) {
    std::printf("%lld\n", static_cast<long long>(zuk::globalTablesSetUpNanoseconds()));
    return 0;
  }

  std::vector<long long> samples;
  const std::string self = ownPath();
  for (int i = 0; i < RUNS && !self.empty(); ++i) {
    const long long nanoseconds = measureFreshProcess(self);
    if (nanoseconds > 0) samples.push_back(nanoseconds);
  }
  if (!samples.empty()) {
    std::sort(samples.begin(), samples.end());
    std::printf("table construction sequence over %zu fresh processes: min %.3f ms, median %.3f ms, max %.3f ms\n",
                samples.size(), toMilliseconds(samples.front()), toMilliseconds(samples[samples.size() / 2]),
                toMilliseconds(samples.back()));
  }

  std::printf("this process: %.3f ms\n", toMilliseconds(zuk::globalTablesSetUpNanoseconds()));
  for (const zuk::GlobalTableStep& step : zuk::globalTableSteps())
    std::printf("  %2d %-26s %s %9.3f ms\n", step.number, step.name, step.built ? "built   " : "reserved",
                toMilliseconds(step.nanoseconds));
  return 0;
}

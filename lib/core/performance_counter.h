#ifndef ZUK_CORE_PERFORMANCE_COUNTER_H
#define ZUK_CORE_PERFORMANCE_COUNTER_H

#include <cstdint>

namespace zuk::misc {

// Reports a measured number of processor cycles (misc::readCycleCounter differences) against a
// number of repetitions, as one line on std::cerr, e.g.
//   "search  : take 700 clocks, loop= 3 clocks/loop= 233.33"
class PerformanceCounter {
 public:
  PerformanceCounter() = delete;

  // The cycles-per-loop part is left out when loop is 0. The quotient is truncated to two
  // decimals; loop is divided as an unsigned count.
  static void report(std::uint64_t clocks, const char* name, std::int64_t loop);
};

}  // namespace zuk::misc

#endif

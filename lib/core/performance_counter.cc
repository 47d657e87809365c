/*
 * Writes one timing line to std::cerr with the cycle total and the loop count. For a nonzero count
 * it adds cycles per loop, with two decimals truncated by integer division.
 */
#include "core/performance_counter.h"

#include <iomanip>
#include <iostream>

namespace zuk::misc {

void PerformanceCounter::report(std::uint64_t clocks, const char* name, std::int64_t loop) {
  std::ostream& out = std::cerr;
  out << std::dec << name << " : take " << clocks << " "
      << "clocks"
      << ", loop= " << loop;
  if (loop != 0) {
    const std::uint64_t divisor = static_cast<std::uint64_t>(loop);
    const std::uint64_t whole = clocks / divisor;
    // Hundredths from the remainder, widened so that large counts cannot overflow the product.
    const auto hundredths = static_cast<unsigned>(static_cast<unsigned __int128>(clocks % divisor) * 100 / divisor);
    // The zero fill pads the hundredths to two digits. For 700 clocks over 3 loops, whole is 233
    // and the remainder 1 gives 33, so the line ends in 233.33.
    const char oldFill = out.fill('0');
    out << " clocks/loop= " << whole << "." << std::setw(2) << hundredths;
    out.fill(oldFill);
  }
  out << std::endl;
}

}  // namespace zuk::misc

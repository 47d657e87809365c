/*
 * Checks the exact line PerformanceCounter::report writes to stderr: the name, the clock total,
 * the loop count and, for a nonzero count, clocks per loop to two decimals. Cases cover exact
 * hundredths near the 64-bit limit and the stream state that report leaves behind.
 */
#include "core/performance_counter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>

#include "support/stderr_capture.h"

namespace zuk::misc {
namespace {

struct ReportCase {
  std::uint64_t clocks;
  const char* name;
  std::int64_t loop;
  std::string expected;
};

TEST(PerformanceCounterTest, ReportWritesOneExactLine) {
  // Hundredths are cut off, not rounded: 5 / 7 = 0.714 prints 0.71. A zero loop count drops the
  // per-loop figure.
  const ReportCase cases[] = {
      {700, "search ", 3, "search  : take 700 clocks, loop= 3 clocks/loop= 233.33\n"},
      {201, "x", 2, "x : take 201 clocks, loop= 2 clocks/loop= 100.50\n"},
      {100, "x", 100, "x : take 100 clocks, loop= 100 clocks/loop= 1.00\n"},
      {109, "x", 100, "x : take 109 clocks, loop= 100 clocks/loop= 1.09\n"},
      {5, "x", 7, "x : take 5 clocks, loop= 7 clocks/loop= 0.71\n"},
      {700, "search+checkmate ", 0, "search+checkmate  : take 700 clocks, loop= 0\n"},
      // The product clocks x 100 does not fit 64 bits here; the hundredths must still be right.
      {std::numeric_limits<std::uint64_t>::max(), "big", 3,
       "big : take 18446744073709551615 clocks, loop= 3 clocks/loop= 6148914691236517205.00\n"},
      {std::numeric_limits<std::uint64_t>::max(), "big", 7,
       "big : take 18446744073709551615 clocks, loop= 7 clocks/loop= 2635249153387078802.14\n"},
  };
  for (const ReportCase& c : cases) {
    test::StderrCapture capture;
    PerformanceCounter::report(c.clocks, c.name, c.loop);
    EXPECT_EQ(capture.text(), c.expected) << c.clocks << " / " << c.loop;
  }
}

TEST(PerformanceCounterTest, ReportIsDecimalWhateverTheStreamBaseWas) {
  test::StderrCapture capture;
  std::cerr << std::hex;
  // 255 / 16 = 15.9375 prints as 15.93 in decimal even though hex was set; dec is restored
  // afterwards for later stderr output.
  PerformanceCounter::report(255, "n", 16);
  std::cerr << std::dec;
  EXPECT_EQ(capture.text(), "n : take 255 clocks, loop= 16 clocks/loop= 15.93\n");
}

TEST(PerformanceCounterTest, ReportLeavesTheFillCharacterAlone) {
  test::StderrCapture capture;
  PerformanceCounter::report(201, "n", 2);
  // The width-3 padding written after report comes out as spaces, so report left the default fill
  // in place.
  std::cerr << std::setw(3) << 7;
  EXPECT_EQ(capture.text(), "n : take 201 clocks, loop= 2 clocks/loop= 100.50\n  7");
}

}  // namespace
}  // namespace zuk::misc

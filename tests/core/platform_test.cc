#include "core/platform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <memory>
#include <thread>

namespace zuk {
namespace {

TEST(PlatformTest, MachineReadingsArePositive) {
  EXPECT_GT(misc::processorCount(), 0);
  EXPECT_GT(misc::totalPhysicalMemoryBytes(), 0u);
  EXPECT_GT(misc::residentMemoryBytes(), 0u);
  EXPECT_LT(misc::residentMemoryBytes(), misc::totalPhysicalMemoryBytes());
}

TEST(PlatformTest, ResidentMemoryGrowsWhenALargeBlockIsTouched) {
  constexpr std::size_t BlockBytes = std::size_t{128} << 20;
  const std::size_t before = misc::residentMemoryBytes();
  std::unique_ptr<char[]> block(new char[BlockBytes]);
  std::memset(block.get(), 0x5a, BlockBytes);
  const std::size_t after = misc::residentMemoryBytes();
  // Keep the writes observable so that they cannot be optimised away.
  volatile char sink = block[BlockBytes / 2];
  (void)sink;
  EXPECT_GE(after, before + BlockBytes / 2) << "before " << before << " after " << after;
}

TEST(PlatformTest, NowMillisecondsIsTheWallClockInMilliseconds) {
  const auto system =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::int64_t now = nowMilliseconds();
  EXPECT_NEAR(static_cast<double>(now), static_cast<double>(system), 1000.0);
  // Far beyond what 32 bits hold: the count must not be truncated.
  EXPECT_GT(now, std::int64_t{1} << 40);
}

TEST(PlatformTest, TimeAndCycleCounterAdvance) {
  const std::int64_t startMs = nowMilliseconds();
  const std::uint64_t startCycles = misc::readCycleCounter();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(nowMilliseconds() - startMs, 15);
  EXPECT_GT(misc::readCycleCounter(), startCycles);
}

}  // namespace
}  // namespace zuk

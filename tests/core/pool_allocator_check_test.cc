/*
 * Checks that PoolAllocatorCheck stays silent when given the setting these tests expect, 2. On any
 * other value it prints the message and both values to stderr and throws std::logic_error.
 */
#include "core/pool_allocator_check.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zuk {
namespace {

TEST(PoolAllocatorCheckTest, MatchingSettingPassesSilently) {
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(PoolAllocatorCheck check(2));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(PoolAllocatorCheckTest, MismatchReportsBothValuesAndThrows) {
  ::testing::internal::CaptureStderr();
  std::string what;
  try {
    PoolAllocatorCheck check(1);
  } catch (const std::logic_error& e) {
    what = e.what();
  }
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "compile option error! POOL_ALLOCATOR inconsistency\n1 != 2\n");
  EXPECT_EQ(what, "compile option error! POOL_ALLOCATOR inconsistency");
}

}  // namespace
}  // namespace zuk

#include "core/spin_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace zuk {
namespace {

TEST(SpinLockTest, ContendingThreadsNeverShareTheSection) {
  // Short sections under heavy contention take every path of the waiter: the first exchange, the
  // exchange after seeing the word free, the lost races and the yield.
  constexpr int THREADS = 4;
  constexpr int ROUNDS = 50000;
  SpinLock lock;
  std::atomic<int> inside{0};
  std::atomic<int> overlaps{0};
  long long counter = 0;  // deliberately not atomic: the lock alone keeps it whole
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < ROUNDS; ++i) {
        std::lock_guard<SpinLock> guard(lock);
        if (inside.fetch_add(1, std::memory_order_relaxed) != 0) overlaps.fetch_add(1);
        ++counter;
        inside.fetch_sub(1, std::memory_order_relaxed);
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(counter, static_cast<long long>(THREADS) * ROUNDS);
  EXPECT_FALSE(lock.isHeld());
}

TEST(SpinLockTest, WaiterStaysOutWhileHeldAndEntersAfterRelease) {
  // The holder keeps the lock far longer than the waiter's spin budget, so the waiter must give
  // up its time slice and start over, again and again, without ever taking the held lock.
  SpinLock lock;
  std::atomic<bool> entered{false};
  lock.lock();
  std::thread waiter([&] {
    std::lock_guard<SpinLock> guard(lock);
    entered = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(entered.load());
  lock.unlock();
  waiter.join();
  EXPECT_TRUE(entered.load());
  EXPECT_FALSE(lock.isHeld());
}

TEST(SpinLockTest, GuardReleasesOnException) {
  SpinLock lock;
  EXPECT_THROW(
      {
        std::lock_guard<SpinLock> guard(lock);
        EXPECT_TRUE(lock.isHeld());
        throw std::runtime_error("leaving the section");
      },
      std::runtime_error);
  EXPECT_FALSE(lock.isHeld());
  EXPECT_TRUE(lock.try_lock());
  EXPECT_FALSE(lock.try_lock());
  lock.unlock();
}

}  // namespace
}  // namespace zuk

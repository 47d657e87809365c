#ifndef ZUK_TESTS_SUPPORT_HOLD_POINT_H
#define ZUK_TESTS_SUPPORT_HOLD_POINT_H

// A point where a thread under test is held as if the scheduler had switched it out there (inside
// a clock reading, a report): a test double calls pass() at that point; once armed, the first pass
// blocks until the test releases it. The test waits until the thread is inside, does what another
// thread would do meanwhile, and releases it. A hold that is never released ends by itself after
// LONGEST_HOLD, so that a test whose other thread waits for the held one fails instead of hanging.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace zuk::test {

class HoldPoint {
 public:
  static constexpr std::chrono::seconds LONGEST_HOLD{60};

  // The next pass() holds.
  void arm() {
    std::lock_guard<std::mutex> guard(mutex_);
    armed_ = true;
    held_ = released_ = false;
  }
  void pass() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!armed_) return;
    armed_ = false;
    held_ = true;
    changed_.notify_all();
    changed_.wait_for(lock, LONGEST_HOLD, [this] { return released_; });
  }
  // Whether the thread came to the point within the bound.
  bool waitUntilHeld(std::chrono::milliseconds bound) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, bound, [this] { return held_; });
  }
  void release() {
    std::lock_guard<std::mutex> guard(mutex_);
    armed_ = false;
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool armed_ = false;
  bool held_ = false;
  bool released_ = false;
};

}  // namespace zuk::test

#endif

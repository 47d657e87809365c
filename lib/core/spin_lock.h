#ifndef ZUK_CORE_SPIN_LOCK_H
#define ZUK_CORE_SPIN_LOCK_H

#include <atomic>
#include <cstdint>

namespace zuk {

// The library's busy-wait lock: one 32-bit word, 0 free and 1 held.
//
// It guards sections of a few loads and stores (a pool's free list, the monitor's throttle, the
// table of replies found on the opponent's time), where putting a thread to sleep would cost far
// more than the wait. Nothing else goes under it: no system call (a clock that is not served in
// user space, a file read), no allocation, no other lock, since a holder switched out there keeps
// every waiter spinning until it runs again. A waiter spins on plain reads with the processor's
// pause hint, so the cache line is not hammered by exchanges; after two lost races, or 100 hints
// without seeing the word free, it gives up its time slice so that a holder descheduled on the
// same core can finish.
//
// Meets the standard Lockable requirements: use it through std::lock_guard, so that every way out
// of the section, an exception included, releases it. Boost.Pool takes it as its mutex type.
class SpinLock {
 public:
  SpinLock() = default;
  SpinLock(const SpinLock&) = delete;
  SpinLock& operator=(const SpinLock&) = delete;

  void lock() {
    if (word_.load(std::memory_order_relaxed) == 0 && word_.exchange(1, std::memory_order_acquire) == 0) return;
    lockContended();
  }

  // One attempt, no waiting; true when the lock is now held.
  bool try_lock() {
    return word_.load(std::memory_order_relaxed) == 0 && word_.exchange(1, std::memory_order_acquire) == 0;
  }

  void unlock() { word_.store(0, std::memory_order_release); }

  // For checks only (tests, assertions): whether some thread holds the lock at this instant.
  bool isHeld() const { return word_.load(std::memory_order_relaxed) != 0; }

 private:
  void lockContended();

  std::atomic<std::uint32_t> word_{0};
};

}  // namespace zuk

#endif

/*
 * The contended path of SpinLock::lock: it retries try_lock, then reads the word under up to 100
 * pause hints per pass and exchanges as soon as it sees it free; a pass without seeing it free, or
 * two lost exchanges, ends in a yield and a fresh retry.
 */
#include "core/spin_lock.h"

#include <boost/thread/thread.hpp>

namespace zuk {
namespace {

constexpr int HINTS_PER_PASS = 100;
constexpr int FAILED_EXCHANGES_BEFORE_YIELD = 2;

inline void pauseHint() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  asm volatile("yield");
#endif
}

}  // namespace

void SpinLock::lockContended() {
  for (;;) {
    if (try_lock()) return;
    int failedExchanges = 0;
    bool sawFree = true;
    while (sawFree && failedExchanges < FAILED_EXCHANGES_BEFORE_YIELD) {
      sawFree = false;
      for (int hint = 0; hint < HINTS_PER_PASS; ++hint) {
        pauseHint();
        if (word_.load(std::memory_order_relaxed) == 0) {
          sawFree = true;
          break;
        }
      }
      if (!sawFree) break;
      if (word_.exchange(1, std::memory_order_acquire) == 0) return;
      ++failedExchanges;
    }
    boost::this_thread::yield();
  }
}

}  // namespace zuk

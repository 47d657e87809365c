#include "search/deadline_timer.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace zuk::search::deadline_timer {
namespace {

using Clock = std::chrono::steady_clock;

struct Entry {
  std::atomic<bool>* flag;
  std::int64_t deadlines[2];
};

// Never destroyed: its thread sleeps in it until the process ends, and a flag's owner may cancel
// while the process's other objects are being destroyed.
class Timer {
 public:
  Timer() {
    std::thread([this] { run(); }).detach();
  }

  void schedule(std::atomic<bool>& flag, std::int64_t first, std::int64_t second) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      auto found = find(flag);
      if (first == NONE && second == NONE) {
        if (found != entries_.end()) entries_.erase(found);
        return;
      }
      if (found == entries_.end()) found = entries_.insert(entries_.end(), Entry{&flag, {NONE, NONE}});
      found->deadlines[0] = first;
      found->deadlines[1] = second;
    }
    wake_.notify_one();
  }

  void cancel(std::atomic<bool>& flag) {
    std::lock_guard<std::mutex> guard(mutex_);
    const auto found = find(flag);
    if (found != entries_.end()) entries_.erase(found);
  }

  int pendingCount() {
    std::lock_guard<std::mutex> guard(mutex_);
    return static_cast<int>(entries_.size());
  }

 private:
  std::vector<Entry>::iterator find(const std::atomic<bool>& flag) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.flag == &flag; });
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const std::int64_t now = steadyNow();
      std::int64_t earliest = NONE;
      // Raises the flags whose deadlines have passed and drops those deadlines (the flag's owner
      // still holds the mutex to cancel, so every flag touched here is alive).
      for (auto e = entries_.begin(); e != entries_.end();) {
        bool passed = false;
        for (std::int64_t& deadline : e->deadlines) {
          if (deadline > now) continue;
          deadline = NONE;
          passed = true;
        }
        if (passed) e->flag->store(true, std::memory_order_release);
        if (e->deadlines[0] == NONE && e->deadlines[1] == NONE) {
          e = entries_.erase(e);
          continue;
        }
        earliest = std::min({earliest, e->deadlines[0], e->deadlines[1]});
        ++e;
      }
      if (earliest == NONE)
        wake_.wait(lock);
      else
        wake_.wait_until(lock, Clock::time_point(std::chrono::milliseconds(earliest)));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Entry> entries_;
};

std::atomic<Timer*> made{nullptr};

Timer& timer() {
  static Timer* const only = [] {
    Timer* t = new Timer();
    made.store(t, std::memory_order_release);
    return t;
  }();
  return *only;
}

}  // namespace

void schedule(std::atomic<bool>& flag, std::int64_t first, std::int64_t second) {
  timer().schedule(flag, first, second);
}

void cancel(std::atomic<bool>& flag) {
  if (Timer* t = made.load(std::memory_order_acquire)) t->cancel(flag);
}

std::int64_t steadyNow() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
}

int pendingCount() {
  Timer* t = made.load(std::memory_order_acquire);
  return t ? t->pendingCount() : 0;
}

}  // namespace zuk::search::deadline_timer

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
// Every section under its mutex is a few loads and stores: a searcher that moves its deadlines
// takes the mutex too, and must not wait long for it (entries are made in room kept ahead, so
// that no allocation comes under it while a few searches are pending). The thread is woken only
// for a deadline earlier than the one it sleeps until: a search's limits moved later (the wait for
// a run on the opponent's time gives it the move's budget) cost no system call and no thread
// competing with the caller for a busy processor.
class Timer {
 public:
  Timer() {
    entries_.reserve(ENTRIES_KEPT);
    std::thread([this] { run(); }).detach();
  }

  void schedule(std::atomic<bool>& flag, DeadlineReading read, const void* owner) {
    const std::int64_t now = steadyNow();
    {
      std::lock_guard<std::mutex> guard(mutex_);
      Deadlines deadlines = read(owner);
      // A deadline already passed is the caller's to flag: waking the thread for it would cost a
      // system call, and on a busy processor the woken thread takes the caller's place.
      if (dropPassed(deadlines, now)) flag.store(true, std::memory_order_release);
      auto found = find(flag);
      if (deadlines.first == NONE && deadlines.second == NONE) {
        if (found != entries_.end()) entries_.erase(found);
        return;
      }
      if (found == entries_.end()) found = entries_.insert(entries_.end(), Entry{&flag, {NONE, NONE}});
      found->deadlines[0] = deadlines.first;
      found->deadlines[1] = deadlines.second;
      if (std::min(deadlines.first, deadlines.second) >= wakeAt_) return;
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
  // Drops the deadlines at or before now; whether there were any.
  static bool dropPassed(Deadlines& deadlines, std::int64_t now) {
    bool passed = false;
    for (std::int64_t* deadline : {&deadlines.first, &deadlines.second}) {
      if (*deadline == NONE || *deadline > now) continue;
      *deadline = NONE;
      passed = true;
    }
    return passed;
  }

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
      wakeAt_ = earliest;
      if (earliest == NONE)
        wake_.wait(lock);
      else
        wake_.wait_until(lock, Clock::time_point(std::chrono::milliseconds(earliest)));
    }
  }

  // Far more than the searches that run at once (the move's own and a few runs on the opponent's
  // time, with the tests' own).
  static constexpr std::size_t ENTRIES_KEPT = 64;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<Entry> entries_;
  // The deadline the thread sleeps until (NONE: until it is woken). A deadline at or after it is
  // seen when the thread wakes.
  std::int64_t wakeAt_ = NONE;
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
  const Deadlines given{first, second};
  timer().schedule(
      flag, [](const void* owner) { return *static_cast<const Deadlines*>(owner); }, &given);
}

void schedule(std::atomic<bool>& flag, DeadlineReading read, const void* owner) { timer().schedule(flag, read, owner); }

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

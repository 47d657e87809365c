#ifndef ZUK_GAME_PLAYING_PONDER_STATUS_H
#define ZUK_GAME_PLAYING_PONDER_STATUS_H

#include <boost/thread/lock_guard.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>

namespace zuk::game_playing {

// What the thread of a speculative run is doing. Only FINISHED (final) and NOT_STARTED are ever
// tested; the values between are printed when the run is asked to stop.
enum RunStatus : std::int32_t {
  NOT_STARTED = 0,
  RUNNING = 1,
  GENERATING = 2,
  GENERATOR_SEARCHING = 3,
  PREDICTING = 4,
  PREDICTION_SEARCHING = 5,
  FINISHED = 6,
};

// The status word of a run, read and written whole by the run's thread and the player's thread.
// A store of FINISHED follows the run's last store into the result table, so stores release and
// loads acquire: a reader that saw FINISHED finds every result.
//
// A test may watch every store through an observer, set before the run's thread starts.
class RunStatusWord {
 public:
  using Observer = std::function<void(std::int32_t)>;

  std::int32_t load() const { return word_.load(std::memory_order_acquire); }
  void store(std::int32_t value) {
    word_.store(value, std::memory_order_release);
    if (observer_) observer_(value);
  }
  void setObserver(Observer observer) { observer_ = std::move(observer); }

 private:
  std::atomic<std::int32_t> word_{NOT_STARTED};
  Observer observer_;
};

// A phase of the run's thread: set() stores the phase with the run mutex held; the end of the
// scope, an exception included, puts back the value found at its start, without the mutex.
class ScopedStatus {
 public:
  ScopedStatus(RunStatusWord& status, boost::mutex& mutex) : status_(status), mutex_(mutex), saved_(status.load()) {}
  ~ScopedStatus() { status_.store(saved_); }
  ScopedStatus(const ScopedStatus&) = delete;
  ScopedStatus& operator=(const ScopedStatus&) = delete;

  void set(std::int32_t value) {
    boost::lock_guard<boost::mutex> guard(mutex_);
    status_.store(value);
  }

 private:
  RunStatusWord& status_;
  boost::mutex& mutex_;
  std::int32_t saved_;
};

}  // namespace zuk::game_playing

#endif

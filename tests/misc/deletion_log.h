#ifndef ZUK_TESTS_MISC_DELETION_LOG_H
#define ZUK_TESTS_MISC_DELETION_LOG_H

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "misc/non_block_delete.h"

namespace zuk::misc::test {

// Records, for each labelled object, when (in what order), in which thread and with the
// watched queue's mutex free or held it was destroyed.
class DeletionLog {
 public:
  // Destruction while watching tests the queue's mutex; stop watching before the queue goes.
  void watch(NonBlockDelete::Queue* queue) { watched_ = queue; }

  void record(char label) {
    bool mutexFree = true;
    if (watched_ != nullptr) {
      mutexFree = watched_->mutex.try_lock();
      if (mutexFree) watched_->mutex.unlock();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    order_ += label;
    threads_.push_back(std::this_thread::get_id());
    allWithMutexFree_ = allWithMutexFree_ && mutexFree;
    changed_.notify_all();
  }

  void waitForCount(std::size_t count) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return order_.size() >= count; });
  }

  std::string order() {
    std::lock_guard<std::mutex> lock(mutex_);
    return order_;
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return threads_;
  }
  bool allWithMutexFree() {
    std::lock_guard<std::mutex> lock(mutex_);
    return allWithMutexFree_;
  }

 private:
  NonBlockDelete::Queue* watched_ = nullptr;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string order_;
  std::vector<std::thread::id> threads_;
  bool allWithMutexFree_ = true;
};

// An object that tells its log when it dies.
class Tracked {
 public:
  Tracked(char label, DeletionLog& log) : label_(label), log_(log) {}
  ~Tracked() { log_.record(label_); }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;

 private:
  char label_;
  DeletionLog& log_;
};

}  // namespace zuk::misc::test

#endif

/*
 * Keeps a process-wide pool of threads with the search stack size and lends one to each RunThread.
 * The constructor takes an idle worker or makes one, then marks it busy and hands it the body
 * under the worker's mutex. The worker's serve loop runs the body and clears busy, and join waits
 * for that before putting the worker back on the idle list. A worker sits on the idle list only
 * between a join and the next take, so each thread runs one body at a time.
 */
#include "game_playing/run_thread.h"

#include "game_playing/search_thread_stack.h"

#include <boost/thread/thread.hpp>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zuk::game_playing {

// A kept thread: it waits for a body, runs it, says it is done, and waits again.
struct RunThread::Worker {
  std::mutex mutex;
  std::condition_variable changed;
  std::function<void()> body;
  // Set under the mutex; read without it by done() and join(), which then need no lock.
  std::atomic<bool> busy{false};
  std::unique_ptr<boost::thread> thread;

  void serve() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      // It waits for a body rather than for busy. The body is emptied before it runs, so each body
      // runs once.
      changed.wait(lock, [this] { return static_cast<bool>(body); });
      std::function<void()> task = std::move(body);
      body = nullptr;
      lock.unlock();
      task();
      // The body's captures go before the run counts as done.
      task = nullptr;
      lock.lock();
      // It is cleared under the mutex and then notified, so a join waiting on changed cannot miss
      // it. The release pairs with the acquire load in done(), which then sees the body's writes.
      busy.store(false, std::memory_order_release);
      changed.notify_all();
    }
  }
};

namespace {

// Never destroyed: the threads wait for work until the process ends.
struct Pool {
  std::mutex mutex;
  std::vector<std::unique_ptr<RunThread::Worker>> all;
  std::vector<RunThread::Worker*> idle;

  RunThread::Worker* take() {
    {
      std::lock_guard<std::mutex> guard(mutex);
      if (!idle.empty()) {
        RunThread::Worker* worker = idle.back();
        idle.pop_back();
        return worker;
      }
    }
    // A newly made worker goes straight to the caller, never through the idle list.
    return make();
  }

  RunThread::Worker* make() {
    auto worker = std::make_unique<RunThread::Worker>();
    boost::thread::attributes attributes;
    attributes.set_stack_size(SEARCH_THREAD_STACK_BYTES);
    RunThread::Worker* raw = worker.get();
    // raw stays valid because the worker is kept in all, which is never cleared. Until a body
    // comes, the thread only waits on its own mutex.
    worker->thread = std::make_unique<boost::thread>(attributes, [raw] { raw->serve(); });
    std::lock_guard<std::mutex> guard(mutex);
    all.push_back(std::move(worker));
    return raw;
  }

  void giveBack(RunThread::Worker* worker) {
    std::lock_guard<std::mutex> guard(mutex);
    idle.push_back(worker);
  }
};

Pool& pool() {
  static auto* const instance = new Pool;
  return *instance;
}

}  // namespace

RunThread::RunThread(std::function<void()> body) : worker_(pool().take()) {
  std::lock_guard<std::mutex> guard(worker_->mutex);
  // busy is raised under the mutex that serve reads the body under, and before the body is handed
  // over, so done() cannot report the run finished before it has begun.
  worker_->busy.store(true, std::memory_order_relaxed);
  worker_->body = std::move(body);
  worker_->changed.notify_all();
}

RunThread::~RunThread() { join(); }

bool RunThread::done() const { return worker_ == nullptr || !worker_->busy.load(std::memory_order_acquire); }

void RunThread::join() {
  if (worker_ == nullptr) return;
  if (!done()) {
    std::unique_lock<std::mutex> lock(worker_->mutex);
    // A relaxed load is enough here, because the mutex orders it after the worker's store.
    worker_->changed.wait(lock, [this] { return !worker_->busy.load(std::memory_order_relaxed); });
  }
  pool().giveBack(worker_);
  worker_ = nullptr;
}

void RunThread::stock(std::size_t count) {
  Pool& threads = pool();
  for (;;) {
    {
      std::lock_guard<std::mutex> guard(threads.mutex);
      if (threads.all.size() >= count) return;
    }
    // Each new thread goes onto the idle list at once, for a later run to take.
    threads.giveBack(threads.make());
  }
}

std::size_t RunThread::threadsMade() {
  Pool& threads = pool();
  std::lock_guard<std::mutex> guard(threads.mutex);
  return threads.all.size();
}

}  // namespace zuk::game_playing

#ifndef ZUK_GAME_PLAYING_RUN_THREAD_H
#define ZUK_GAME_PLAYING_RUN_THREAD_H

// The threads that think on the opponent's time, made once per process.
//
// A run on the opponent's time starts as the engine's answer goes out, and a new thread with a
// search stack (64 MiB of address space) for each run costs its creation, and its first deep
// search the fresh pages of that stack, beside the move's own search on a busy machine. The
// threads are kept instead: a run takes an idle thread of the process's pool (one is made only
// when none is idle), and the thread waits for the next run once the run has been joined.
//
// A RunThread is the handle of one run on such a thread, with the interface of the thread it
// replaces: join waits for the body to return, and the handle hands the thread back to the pool
// then. The body must not throw (a throw would end the process, as on a thread of its own).

#include <cstddef>
#include <functional>

namespace zuk::game_playing {

class RunThread {
 public:
  // Runs the body on an idle thread of the pool. Throws what making a thread throws when none is
  // idle and none can be made.
  explicit RunThread(std::function<void()> body);
  // Joins first when nobody did.
  ~RunThread();
  RunThread(const RunThread&) = delete;
  RunThread& operator=(const RunThread&) = delete;

  // Whether the body was handed over and not yet joined.
  bool joinable() const { return worker_ != nullptr; }
  // Waits until the body has returned; the thread goes back to the pool. No wait at all, and no
  // lock of the thread's, once done().
  void join();
  // Whether the body has returned (or nothing is held): a join then waits for nothing. Never
  // waits.
  bool done() const;

  // Makes idle threads until the pool holds `count`, where no clock runs (the first "isready").
  static void stock(std::size_t count);
  // Threads the pool has made so far, for tests.
  static std::size_t threadsMade();

  struct Worker;

 private:
  Worker* worker_;
};

}  // namespace zuk::game_playing

#endif

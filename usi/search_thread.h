#ifndef ZUK_USI_SEARCH_THREAD_H
#define ZUK_USI_SEARCH_THREAD_H

#include "game_playing/run_thread.h"
#include "game_playing/search_thread_stack.h"
#include "go_request.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace boost {
class thread;
}

namespace front_end {

struct GameContext;
class MoveQueue;
class SearchControl;
class CsaGameLog;

// What a game's search thread works with; all of it belongs to the engine, which keeps it alive
// until the thread has been joined.
struct GameThreadParts {
  GameContext& context;
  MoveQueue& queue;
  SearchControl& control;
  CsaGameLog& log;
  // "USI_Ponder": each search shows its position and its answer on standard error.
  const std::atomic<bool>& ponderDiagnostics;
  // The clock of the requests' reading times.
  const RequestClock& clock;
};

// The body of the search thread of one game: search with the clocks of the first "go", enter
// the move into the game and the CSA record, answer "bestmove" once the answer may go, then
// take the next order from the queue: the opponent's reply with the clocks of its "go" (enter
// it, search again), or the end of the game.
//
// A move enters the game before its "bestmove" line goes out, so a "position" that adds the
// opponent's reply to that answer is exactly one move longer than the game.
struct ThreadRun {
  GameThreadParts parts;
  GoRequest firstRequest;

  void operator()() const;
};

// True when the calling thread's stack frame is on a 16-byte boundary, as the searches' aligned
// positions need; otherwise writes "stack adjust error " and the offset.
bool checkStackAlignment();

// A search thread with a flag that tells when its body has returned. Joined at destruction.
//
// The thread asks for the stack every searching thread gets (search_thread_stack.h says why).
//
// The thread is a kept one of the process (zuk::game_playing::RunThread): a game's thread goes back
// when the game ends, so that the next game neither makes a thread nor meets a fresh stack.
//
// A thread can be started ahead of its body: a new thread on a busy machine waits tens of
// milliseconds for its first turn on a processor, which a game's first search would otherwise
// spend on its clock, while a thread that waits for its body is woken at once. Started ahead it
// runs its preparation first (what the first search on it needs, made off the clock), then waits
// for start(); destroyed without a body it ends.
class SearchThread {
 public:
  static constexpr std::size_t StackBytes = zuk::game_playing::SEARCH_THREAD_STACK_BYTES;

  explicit SearchThread(std::function<void()> body);
  // Started ahead: runs the preparation (none when empty), then waits for its body.
  static std::unique_ptr<SearchThread> ahead(std::function<void()> preparation);
  ~SearchThread();
  SearchThread(const SearchThread&) = delete;
  SearchThread& operator=(const SearchThread&) = delete;

  // Waits until the preparation of a thread started ahead has returned.
  void waitPrepared();
  // The body of a thread started ahead; once.
  void start(std::function<void()> body);
  bool finished() const;
  // Waits for the body to return: only once the thread has one.
  void join();

 private:
  SearchThread() = default;
  void launch(std::function<void()> preparation);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> body_;
  bool prepared_ = false;
  bool started_ = false;
  bool cancelled_ = false;
  bool finished_ = false;
  std::unique_ptr<zuk::game_playing::RunThread> thread_;
};

}  // namespace front_end

#endif

#ifndef ZUK_USI_SEARCH_THREAD_H
#define ZUK_USI_SEARCH_THREAD_H

#include "go_request.h"

#include <atomic>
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
// The searches recurse: alpha-beta plies, then quiescence plies, then chains of recaptures, each
// frame with its move list (2.4 KB) and copies of evaluation state. The default stack of a
// thread (the process's stack limit on Linux, often 8 MiB; 1 MiB on other systems) is not a
// bound that anything in the searches respects, so the thread asks for a stack of its own size.
// It is address space reserved, not memory used: pages are committed only when a search reaches
// them, so a generous size costs nothing on a 64-bit system. StackBytes is meant to stay several
// times the deepest search's high-water mark, measured once the searches run here.
class SearchThread {
 public:
  static constexpr std::size_t StackBytes = std::size_t{64} << 20;

  explicit SearchThread(std::function<void()> body);
  ~SearchThread();
  SearchThread(const SearchThread&) = delete;
  SearchThread& operator=(const SearchThread&) = delete;

  bool finished() const;
  void join();

 private:
  mutable std::mutex mutex_;
  bool finished_ = false;
  std::unique_ptr<boost::thread> thread_;
};

}  // namespace front_end

#endif

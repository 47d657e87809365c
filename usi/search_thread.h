#ifndef ZUK_USI_SEARCH_THREAD_H
#define ZUK_USI_SEARCH_THREAD_H

#include "game_playing/search_thread_stack.h"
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
class SearchThread {
 public:
  static constexpr std::size_t StackBytes = zuk::game_playing::SEARCH_THREAD_STACK_BYTES;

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

#ifndef ZUK_USI_SEARCH_THREAD_H
#define ZUK_USI_SEARCH_THREAD_H

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace front_end {

struct FrontEndState;
struct GameContext;

// The body of the search thread of one game: ask the player for a move, enter it into the game
// and the CSA record, answer "bestmove", then wait for the opponent's reply on the move queue,
// enter it, and search again. It ends on a move without a destination from the queue (the game
// is over) or when the queue is closed (the program ends).
//
// A move enters the game before its "bestmove" line goes out, so a "position" that adds the
// opponent's reply to that answer is exactly one move longer than the game.
struct ThreadRun {
  FrontEndState& frontEnd;
  GameContext& context;

  void operator()() const;
};

// True when the calling thread's stack frame is on a 16-byte boundary, as the searches' aligned
// positions need; otherwise writes "stack adjust error " and the offset.
bool checkStackAlignment();

// A search thread with a flag that tells when its body has returned, so that the command loop
// can keep stopping the search while it waits for the thread to end. Joined at destruction.
class SearchThread {
 public:
  explicit SearchThread(std::function<void()> body);
  ~SearchThread();
  SearchThread(const SearchThread&) = delete;
  SearchThread& operator=(const SearchThread&) = delete;

  bool finished() const;
  // Whether the body returned within the time.
  bool waitFinished(std::chrono::milliseconds timeout) const;
  void join();

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable condition;
  bool finished_ = false;
  std::thread thread;
};

}  // namespace front_end

#endif

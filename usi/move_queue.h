#ifndef ZUK_USI_MOVE_QUEUE_H
#define ZUK_USI_MOVE_QUEUE_H

#include "core/basic_type.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

// The two small synchronisation pieces that the command loop and the search thread share.
namespace front_end {

// The opponent's moves on their way from the command loop to the search thread, first in, first
// out. A move without a destination (MOVE_INVALID) tells the thread that its game is over; a
// closed queue tells it that the program ends.
class MoveQueue {
 public:
  void push(zuk::Move move);
  // Waits for the front entry; nothing once the queue has been closed.
  std::optional<zuk::Move> take();
  void close();
  // Drops what is queued and opens the queue again.
  void reset();

 private:
  std::mutex mutex;
  std::condition_variable condition;
  std::deque<zuk::Move> moves;
  bool closed = false;
};

// "A search has been asked for and not answered yet": set by the command loop when it hands a
// position to the search thread, cleared by the thread once its "bestmove" line is out. The loop
// waits on it in file mode and while it stops a search.
class SearchFlag {
 public:
  void set();
  void clear();
  bool isSet() const;
  // Whether the flag was cleared within the time.
  bool waitClear(std::chrono::milliseconds timeout) const;

 private:
  mutable std::mutex mutex;
  mutable std::condition_variable condition;
  bool value = false;
};

}  // namespace front_end

#endif

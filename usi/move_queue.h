#ifndef ZUK_USI_MOVE_QUEUE_H
#define ZUK_USI_MOVE_QUEUE_H

#include "go_request.h"

#include "core/basic_type.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace front_end {

// What the command loop asks of a game's search thread: enter the opponent's reply and search
// with the clocks of its "go", or end the game.
struct ThreadOrder {
  bool endGame = false;
  zuk::Move reply = zuk::MOVE_INVALID;
  GoRequest request;
};

// The orders on their way from the command loop to the search thread, first in, first out.
class MoveQueue {
 public:
  void push(const ThreadOrder& order);
  // Waits for the front order.
  ThreadOrder take();

 private:
  std::mutex mutex_;
  std::condition_variable condition_;
  std::deque<ThreadOrder> orders_;
};

}  // namespace front_end

#endif

/*
 * Hands orders from the command loop to the search thread in arrival order, with one mutex
 * guarding the deque and a condition variable waking the taker.
 */
#include "move_queue.h"

namespace front_end {

void MoveQueue::push(const ThreadOrder& order) {
  std::lock_guard<std::mutex> lock(mutex_);
  orders_.push_back(order);
  condition_.notify_one();
}

ThreadOrder MoveQueue::take() {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate keeps waiting through spurious wakeups, so take blocks until some push leaves an
  // order.
  condition_.wait(lock, [this] { return !orders_.empty(); });
  // Copied out before pop_front, which destroys the front element.
  const ThreadOrder order = orders_.front();
  orders_.pop_front();
  return order;
}

}  // namespace front_end

#include "move_queue.h"

namespace front_end {

void MoveQueue::push(const ThreadOrder& order) {
  std::lock_guard<std::mutex> lock(mutex);
  orders.push_back(order);
  condition.notify_one();
}

ThreadOrder MoveQueue::take() {
  std::unique_lock<std::mutex> lock(mutex);
  condition.wait(lock, [this] { return !orders.empty(); });
  const ThreadOrder order = orders.front();
  orders.pop_front();
  return order;
}

}  // namespace front_end

#include "move_queue.h"

namespace front_end {

void MoveQueue::push(zuk::Move move) {
  std::lock_guard<std::mutex> lock(mutex);
  moves.push_back(move);
  condition.notify_one();
}

std::optional<zuk::Move> MoveQueue::take() {
  std::unique_lock<std::mutex> lock(mutex);
  condition.wait(lock, [this] { return closed || !moves.empty(); });
  if (closed) return std::nullopt;
  const zuk::Move move = moves.front();
  moves.pop_front();
  return move;
}

void MoveQueue::close() {
  std::lock_guard<std::mutex> lock(mutex);
  closed = true;
  condition.notify_all();
}

void MoveQueue::reset() {
  std::lock_guard<std::mutex> lock(mutex);
  moves.clear();
  closed = false;
}

void SearchFlag::set() {
  std::lock_guard<std::mutex> lock(mutex);
  value = true;
}

void SearchFlag::clear() {
  std::lock_guard<std::mutex> lock(mutex);
  value = false;
  condition.notify_all();
}

bool SearchFlag::isSet() const {
  std::lock_guard<std::mutex> lock(mutex);
  return value;
}

bool SearchFlag::waitClear(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> lock(mutex);
  return condition.wait_for(lock, timeout, [this] { return !value; });
}

}  // namespace front_end

#include "search_control.h"

namespace front_end {
namespace {

using namespace std::chrono_literals;

// How often a stop request is offered again to a player that is about to search.
constexpr auto RetryInterval = 1ms;

}  // namespace

void SearchControl::handedOver(bool holdAnswer) {
  std::lock_guard<std::mutex> lock(mutex);
  pending_ = true;
  hold = holdAnswer;
  stopRequested = false;
  stopDelivered = false;
}

void SearchControl::release() {
  std::lock_guard<std::mutex> lock(mutex);
  hold = false;
  changed.notify_all();
}

void SearchControl::stop(zuk::game_playing::ComputerPlayer& player) {
  std::unique_lock<std::mutex> lock(mutex);
  if (!pending_) return;
  stopRequested = true;
  hold = false;
  changed.notify_all();
  // The player takes the request only while it searches: offer it until it is taken, or until
  // the search is over without it (a book move, a single reply).
  while (pending_ && !stopDelivered) {
    if (inPlayer && player.stopSearchNow()) {
      stopDelivered = true;
      break;
    }
    changed.wait_for(lock, RetryInterval);
  }
}

bool SearchControl::waitAnswered(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  return changed.wait_for(lock, timeout, [this] { return !pending_; });
}

bool SearchControl::pending() const {
  std::lock_guard<std::mutex> lock(mutex);
  return pending_;
}

void SearchControl::enterPlayer() {
  std::lock_guard<std::mutex> lock(mutex);
  inPlayer = true;
  changed.notify_all();
}

void SearchControl::leavePlayer() {
  std::lock_guard<std::mutex> lock(mutex);
  inPlayer = false;
  changed.notify_all();
}

void SearchControl::waitForRelease() {
  std::unique_lock<std::mutex> lock(mutex);
  changed.wait(lock, [this] { return !hold; });
}

void SearchControl::answered() {
  std::lock_guard<std::mutex> lock(mutex);
  pending_ = false;
  hold = false;
  changed.notify_all();
}

}  // namespace front_end

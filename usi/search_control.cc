#include "search_control.h"

namespace front_end {
namespace {

using namespace std::chrono_literals;

// How often a stop request is offered again to a player that is about to search.
constexpr auto RetryInterval = 1ms;

}  // namespace

void SearchControl::handedOver(bool holdAnswer) {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ = true;
  hold_ = holdAnswer;
  answerStands_ = !holdAnswer;
  stopDelivered_ = false;
}

void SearchControl::release() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (hold_) answerStands_ = true;
  hold_ = false;
  changed_.notify_all();
}

void SearchControl::stop(zuk::game_playing::ComputerPlayer& player, bool gameEnds) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!pending_) return;
  if (gameEnds || hold_) answerStands_ = false;
  hold_ = false;
  changed_.notify_all();
  // The player takes the request only while it searches: offer it until it is taken, or until
  // the search is over without it (a book move, a single reply).
  while (pending_ && !stopDelivered_) {
    if (inPlayer_ && player.stopSearchNow()) {
      stopDelivered_ = true;
      break;
    }
    changed_.wait_for(lock, RetryInterval);
  }
}

bool SearchControl::waitAnswered(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return !pending_; });
}

bool SearchControl::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_;
}

bool SearchControl::holding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pending_ && hold_;
}

void SearchControl::enterPlayer() {
  std::lock_guard<std::mutex> lock(mutex_);
  inPlayer_ = true;
  changed_.notify_all();
}

void SearchControl::leavePlayer() {
  std::lock_guard<std::mutex> lock(mutex_);
  inPlayer_ = false;
  changed_.notify_all();
}

bool SearchControl::waitForRelease() {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [this] { return !hold_; });
  return answerStands_;
}

void SearchControl::answered() {
  std::lock_guard<std::mutex> lock(mutex_);
  pending_ = false;
  hold_ = false;
  changed_.notify_all();
}

}  // namespace front_end

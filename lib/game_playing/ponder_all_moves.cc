#include "game_playing/ponder_all_moves.h"

#include "game/game_state.h"
#include "game_playing/ponder_search_all_moves.h"
#include "game_playing/search_player.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <exception>
#include <iostream>

namespace zuk::game_playing {

SpeculativeModel::~SpeculativeModel() = default;

void SpeculativeModel::setEnabled(int) {}

void SpeculativeAllMoves::Runner::operator()() const {
  // An exception out of a thread's body would end the process: the run ends with FINISHED and the
  // failure is reported like the other failures of the run.
  try {
    record->run();
  } catch (const std::exception& e) {
    std::cerr << "error in speculative thread " << e.what() << "\n";
  } catch (...) {
    std::cerr << "error in speculative thread\n";
  }
}

SpeculativeAllMoves::SpeculativeAllMoves(std::function<void(std::int32_t)> statusObserver)
    : results_(std::make_unique<ResultTable>()), status_observer_(std::move(statusObserver)) {}

SpeculativeAllMoves::~SpeculativeAllMoves() {
  stopAll();
  clear();
  joinSetAside(true);
}

void SpeculativeAllMoves::setEnabled(int enabled) {
  boost::lock_guard<boost::mutex> guard(mutex_);
  enabled_ = enabled > 0;
}

void SpeculativeAllMoves::startSpeculative(std::shared_ptr<GameState> game, const SearchPlayer& searcher) {
  {
    boost::lock_guard<boost::mutex> guard(mutex_);
    if (!enabled_) return;
  }
  // The speculative player clears the model before every start; should a thread still be held,
  // its record must outlive it.
  if (thread_) clear();
  joinSetAside(false);
  boost::lock_guard<boost::mutex> guard(mutex_);
  try {
    start(*game, searcher);
  } catch (const std::exception& e) {
    std::cerr << "startSpeculative " << e.what() << std::flush;
    current_.reset();
  }
}

void SpeculativeAllMoves::start(const GameState& game, const SearchPlayer& searcher) {
  searched_key_ = hash::HashKey::fromState(game.state());
  results_->clear();
  current_ = std::make_shared<SearchAllMoves>(results_.get());
  if (status_observer_) current_->setStatusObserver(status_observer_);
  current_->setUp(game, searcher, seconds_, has_byoyomi_);
  boost::thread::attributes attributes;
  attributes.set_stack_size(THREAD_STACK_SIZE);
  thread_ = std::make_unique<boost::thread>(attributes, Runner{current_.get()});
}

void SpeculativeAllMoves::opponentMoved(Move move) {
  boost::lock_guard<boost::mutex> guard(mutex_);
  if (current_) current_->opponentMoved(move);
}

void SpeculativeAllMoves::stopAll() {
  boost::lock_guard<boost::mutex> guard(mutex_);
  if (current_) current_->stopNow();
}

void SpeculativeAllMoves::clear() {
  if (!thread_) return;
  {
    boost::lock_guard<boost::mutex> guard(mutex_);
    if (current_ && current_->status() != FINISHED) current_->stopNow();
  }
  joinThread();
  std::unique_ptr<boost::thread> joined = std::move(thread_);
  joined.reset();
  current_.reset();
}

bool SpeculativeAllMoves::clearWithin(std::chrono::milliseconds within) {
  joinSetAside(false);
  if (!thread_) return true;
  stopAll();
  SearchAllMoves& run = *current_;
  const auto deadline = WaitClock::now() + within;
  bool finished;
  {
    boost::unique_lock<boost::mutex> lock(run.mutex());
    while (run.status() != FINISHED && WaitClock::now() < deadline) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - WaitClock::now());
      run.condition().timed_wait(lock, boost::posix_time::milliseconds(std::max<std::int64_t>(left.count(), 1)));
    }
    finished = run.status() == FINISHED;
  }
  if (finished) {
    clear();
    return true;
  }
  // The run ends on its own time: it may no longer store a reply the next run could take for its
  // own.
  run.detachResults();
  set_aside_.push_back(SetAside{std::move(thread_), std::move(current_)});
  return false;
}

void SpeculativeAllMoves::joinSetAside(bool all) {
  for (auto it = set_aside_.begin(); it != set_aside_.end();) {
    if (!all && it->record->status() != FINISHED) {
      ++it;
      continue;
    }
    if (it->thread->joinable()) it->thread->join();
    it = set_aside_.erase(it);
  }
}

void SpeculativeAllMoves::joinThread() {
  if (thread_ && thread_->joinable()) thread_->join();
}

}  // namespace zuk::game_playing

#include "game_playing/ponder_all_moves.h"

#include "core/platform.h"
#include "game/game_state.h"
#include "game_playing/ponder_search_all_moves.h"
#include "game_playing/search_player.h"
#include "misc/non_block_delete.h"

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

SpeculativeAllMoves::SpeculativeAllMoves(std::function<void(std::int32_t)> statusObserver, Clock clock)
    : results_(std::make_unique<ResultTable>()),
      status_observer_(std::move(statusObserver)),
      clock_(clock ? std::move(clock) : Clock(misc::steadyMilliseconds)) {}

SpeculativeAllMoves::~SpeculativeAllMoves() {
  stopAllRuns();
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
  // The speculative player lets the model go before every start; should a thread still be held,
  // it is let go here without a wait, and its record outlives it.
  clearWithin(std::chrono::milliseconds(0));
  if (set_aside_.size() >= MAX_SET_ASIDE_RUNS) {
    std::cerr << "no thinking on the opponent's time: " << set_aside_.size() << " runs set aside still end\n"
              << std::flush;
    boost::lock_guard<boost::mutex> guard(mutex_);
    searched_key_ = hash::HashKey();
    return;
  }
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
  if (before_reply_stored_) current_->setBeforeReplyStored(before_reply_stored_);
  current_->setUp(game, searcher, seconds_, has_byoyomi_);
  thread_ = std::make_unique<RunThread>(Runner{current_});
}

void SpeculativeAllMoves::opponentMoved(Move move) {
  boost::lock_guard<boost::mutex> guard(mutex_);
  if (current_) current_->opponentMoved(move);
}

void SpeculativeAllMoves::stopAll() {
  boost::lock_guard<boost::mutex> guard(mutex_);
  if (current_) current_->stopNow();
}

void SpeculativeAllMoves::stopAllRuns() {
  {
    boost::lock_guard<boost::mutex> guard(mutex_);
    if (current_) {
      current_->stopNow();
      current_->silence();
    }
  }
  for (SetAside& run : set_aside_)
    if (run.record->status() != FINISHED) run.record->stopNow();
}

TimeLimits SpeculativeAllMoves::waitLimits(Move lastMove, TimeLimits limits) const {
  boost::lock_guard<boost::mutex> guard(mutex_);
  if (!enabled_ || !current_ || current_->currentMove() != lastMove) return TimeLimits{0, 0};
  return limits;
}

void SpeculativeAllMoves::clear() {
  if (!thread_) return;
  {
    boost::lock_guard<boost::mutex> guard(mutex_);
    if (current_ && current_->status() != FINISHED) current_->stopNow();
  }
  joinThread();
  std::unique_ptr<RunThread> joined = std::move(thread_);
  joined.reset();
  current_.reset();
}

bool SpeculativeAllMoves::waitFinished(SearchAllMoves& run, std::int64_t until) {
  boost::unique_lock<boost::mutex> lock(run.mutex());
  for (;;) {
    if (run.status() == FINISHED) return true;
    const std::int64_t t = now();
    if (t >= until) return false;
    // Slices of at most 10 ms: the clock handed in is read again after each.
    const std::int64_t left = until == NEVER ? 10 : std::min<std::int64_t>(until - t, 10);
    run.condition().timed_wait(lock, boost::posix_time::milliseconds(std::max<std::int64_t>(left, 1)));
  }
}

bool SpeculativeAllMoves::clearWithin(std::chrono::milliseconds within) {
  joinSetAside(false);
  if (!thread_) return true;
  stopAll();
  SearchAllMoves& run = *current_;
  // After a stop from the GUI the answer is due now: the run had its grace in the wait.
  if (wait_interrupted_.load()) within = std::chrono::milliseconds(0);
  const bool finished = waitFinished(run, now() + std::max<std::int64_t>(within.count(), 0));
  // Without a time to wait, not even the last steps of a finished run's thread are waited for: a
  // thread switched out there would hold the move for as long as the scheduler pleases.
  if (finished && (within.count() > 0 || thread_->done())) {
    joinThread();
    thread_.reset();
    std::shared_ptr<SearchAllMoves> record;
    {
      boost::lock_guard<boost::mutex> guard(mutex_);
      record = std::move(current_);
    }
    dispose(std::move(record));
    return true;
  }
  // The run ends on its own time: it may no longer store a reply the next run could take for its
  // own, nor print a line about a position that is no longer the game's.
  run.detachResults();
  run.silence();
  boost::lock_guard<boost::mutex> guard(mutex_);
  set_aside_.push_back(SetAside{std::move(thread_), std::move(current_)});
  return false;
}

void SpeculativeAllMoves::joinSetAside(bool all) {
  for (auto it = set_aside_.begin(); it != set_aside_.end();) {
    if (!all && !it->thread->done()) {
      ++it;
      continue;
    }
    if (it->thread->joinable()) it->thread->join();
    std::shared_ptr<SearchAllMoves> record = std::move(it->record);
    it = set_aside_.erase(it);
    if (!all) dispose(std::move(record));
  }
}

void SpeculativeAllMoves::dispose(std::shared_ptr<SearchAllMoves> record) {
  if (!record) return;
  // Its table goes away on the background thread, without a word on the error stream.
  if (record->searcher()) record->searcher()->setVerbose(0);
  misc::NonBlockDelete::resetInBackground(std::move(record));
}

void SpeculativeAllMoves::joinThread() {
  if (thread_ && thread_->joinable()) thread_->join();
}

}  // namespace zuk::game_playing

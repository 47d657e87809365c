#include "game_playing/ponder_all_moves.h"

#include "game/game_state.h"
#include "game_playing/ponder_search_all_moves.h"
#include "game_playing/search_player.h"

#include <exception>
#include <iostream>

namespace zuk::game_playing {

SpeculativeModel::~SpeculativeModel() = default;

void SpeculativeModel::setEnabled(int) {}

void SpeculativeAllMoves::Runner::operator()() const {
  SearchAllMoves* record = parent->current_.get();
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
  thread_ = std::make_unique<boost::thread>(attributes, Runner{this});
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

void SpeculativeAllMoves::joinThread() {
  if (thread_ && thread_->joinable()) thread_->join();
}

}  // namespace zuk::game_playing

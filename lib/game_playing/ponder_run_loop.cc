// The work of a speculative run's thread: the loop over the predictions and the search of the
// reply to one predicted move.
#include "game/game_state.h"
#include "game/time_keeper.h"
#include "game_playing/ponder_search_all_moves.h"
#include "game_playing/search_player.h"
#include "misc/non_block_delete.h"
#include "record/csa.h"

#include <boost/thread/thread.hpp>

#include <ctime>
#include <exception>
#include <functional>
#include <iostream>

namespace zuk::game_playing {
namespace {

// Ends the run on every way out of its loop, an exception included.
class FinishOnExit {
 public:
  explicit FinishOnExit(std::function<void()> finish) : finish_(std::move(finish)) {}
  ~FinishOnExit() { finish_(); }
  FinishOnExit(const FinishOnExit&) = delete;
  FinishOnExit& operator=(const FinishOnExit&) = delete;

 private:
  std::function<void()> finish_;
};

}  // namespace

using SearchAllMoves = SpeculativeAllMoves::SearchAllMoves;

void SearchAllMoves::run() {
  {
    boost::lock_guard<boost::mutex> guard(mutex_);
    status_.store(RUNNING);
    condition_.notify_all();
  }
  // The run's table and checkmate searcher go back as it ends, for the next run or search; the
  // store empties them on its background thread.
  FinishOnExit atExit([this] {
    if (searcher_) searcher_->giveBackSearchResources();
    finish();
  });
  if (searcher_) runLoop();
}

SpeculativeAllMoves::ResultTable* SearchAllMoves::storeReply(Move predicted, const MoveWithComment& reply) {
  // Copied before the mutex is taken: under it the entry is only moved in, a few stores.
  MoveWithComment copy = reply;
  // Under the mutex, so that a waiter that has just looked the reply up in vain is asleep, and a
  // run being set aside stores nothing after it was detached.
  boost::lock_guard<boost::mutex> guard(mutex_);
  if (!results_) return nullptr;
  results_->add(predicted, std::move(copy));
  condition_.notify_all();
  return results_;
}

void SearchAllMoves::detachResults() {
  boost::lock_guard<boost::mutex> guard(mutex_);
  results_ = nullptr;
}

void SearchAllMoves::finish() {
  boost::lock_guard<boost::mutex> guard(mutex_);
  status_.store(FINISHED);
  condition_.notify_all();
}

void SearchAllMoves::runLoop() {
  for (;;) {
    boost::this_thread::yield();
    if (stop_flag_.load()) return;
    Move predicted;
    {
      ScopedStatus scope(status_, mutex_);
      scope.set(GENERATING);
      predicted = generator_->bestMove();
      if (!predicted.isNormal()) {
        std::cerr << "finish\n";
        return;
      }
    }
    if (stop_flag_.load()) return;
    const Prediction searched = searchPrediction(predicted);
    if (!searched.stored) return;
    // Shown from the run's own list: the table is the player's to empty once the run is let go.
    stored_pairs_.emplace_back(predicted, searched.reply.move);
    if (!stop_flag_.load()) ResultTable::showPairs(stored_pairs_);
  }
}

SearchAllMoves::Prediction SearchAllMoves::searchPrediction(Move move) {
  ScopedStatus scope(status_, mutex_);
  scope.set(PREDICTING);
  setCurrentMove(move);
  game_state_->pushMove(move, 0);
  searcher_->pushMove(move);
  CTimeBuffer buffer;
  const std::time_t now = std::time(nullptr);
  const char* date = formatCTime(&now, buffer);
  std::cerr << "\nprediction (" << seconds_ << ") " << record::csa::moveToStr(move) << " " << (date ? date : "\n")
            << std::flush;
  Prediction searched{searchReply(), false};
  if (before_reply_stored_) before_reply_stored_(move);
  // The reply goes into the table while the run still shows this move as the one under search
  // and still keeps its line: a wait that finds the move cleared, or its line gone, finds the
  // reply (the clears below are stores that follow the table's).
  searched.stored = storeReply(move, searched.reply) != nullptr;
  watchReplyLines(MOVE_INVALID);
  game_state_->popMove();
  searcher_->popMove();
  setCurrentMove(MOVE_INVALID);
  return searched;
}

MoveWithComment SearchAllMoves::searchReply() {
  try {
    ScopedStatus scope(status_, mutex_);
    scope.set(PREDICTION_SEARCHING);
    watchReplyLines(currentMove());
    if (seconds_ <= 0) seconds_ = 120;
    const std::int64_t standard = std::int64_t{seconds_} * 1000;
    return searcher_->search(*game_state_, TimeLimits{standard, 5 * standard});
  } catch (const std::exception& e) {
    std::cerr << "error in speculative thread " << e.what() << "\n";
    stop_flag_.store(true);
    misc::NonBlockDelete::deleteAll();
  } catch (...) {
    std::cerr << "error in speculative thread\n";
    stop_flag_.store(true);
  }
  return MoveWithComment();
}

}  // namespace zuk::game_playing

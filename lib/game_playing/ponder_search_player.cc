#include "game_playing/ponder_search_player.h"

#include "core/library_config.h"
#include "core/platform.h"
#include "game/game_state.h"
#include "game/time_keeper.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/search_player.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <exception>
#include <iostream>
#include <limits>
#include <stdexcept>

namespace zuk::game_playing {

SpeculativeSearchPlayer::SpeculativeSearchPlayer(Player ownSide, std::unique_ptr<SearchPlayer> searcher, Clock clock)
    : searcher_(std::move(searcher)),
      own_side_(ownSide),
      clock_(clock ? std::move(clock) : Clock(misc::steadyMilliseconds)) {
  speculative_ = std::make_unique<SpeculativeAllMoves>(std::function<void(std::int32_t)>(), clock_);
}

SpeculativeSearchPlayer::~SpeculativeSearchPlayer() {
  speculative_.reset();
  saved_state_.reset();
}

std::unique_ptr<ComputerPlayer> SpeculativeSearchPlayer::clone() const {
  return std::make_unique<SpeculativeSearchPlayer>(own_side_, cloneSearchPlayer(*searcher_), clock_);
}

void SpeculativeSearchPlayer::pushMove(Move move) {
  searcher_->pushMove(move);
  if (move.player() != own_side_) {
    if (speculative_search_allowed_) speculative_->opponentMoved(move);
    return;
  }
  if (!saved_state_ || !speculative_search_allowed_) return;
  // The run's searches print nothing until the opponent's move makes one of them the real one
  // (the run's own silence: the process-wide one is left alone).
  try {
    saved_state_->pushMove(move, 0);
    // The model was let go when the game was saved: no thread of an earlier run is held.
    assert(!speculative_->hasThread());
    speculative_->startSpeculative(saved_state_, *searcher_);
  } catch (const std::exception& e) {
    std::cerr << e.what() << " in SpeculativeSearchPlayer::pushMove\n";
  }
  saved_state_.reset();
}

void SpeculativeSearchPlayer::popMove() {
  searcher_->popMove();
  saved_state_.reset();
  speculative_->stopAll();
}

void SpeculativeSearchPlayer::allowSpeculativeSearch(bool allowed) {
  ComputerPlayer::allowSpeculativeSearch(allowed);
  // The game is over for this player (or it plays on without thinking on the opponent's time):
  // every run stops now, and ends on its own time.
  if (!allowed) speculative_->stopAllRuns();
}

void SpeculativeSearchPlayer::saveGameState(const GameState& game) {
  try {
    saved_state_ = game.clone();
  } catch (const std::exception& e) {
    saved_state_.reset();
    std::cerr << e.what() << std::endl;
  }
  // On the move's clock: the run is let go without a wait.
  speculative_->clearWithin(std::chrono::milliseconds(0));
}

TimeLimits SpeculativeSearchPlayer::assignTime(const GameState& game, const MoveClock& clock) const {
  return ponderWaitLimits(searcher_->assignTime(game, clock));
}

MoveWithComment SpeculativeSearchPlayer::selectBestMove(const GameState& game, const MoveClock& clock) {
  MoveClock clamped = clock;
  clamped.used = std::min(clock.mainTime, clock.used);
  const std::int64_t start = clock_();
  MoveWithComment result;
  const Move lastMove = game.moveStack().lastMove();
  const std::vector<hash::HashKey>& keys = game.hashHistory();
  // The position the opponent has just moved from; none before the first move.
  const hash::HashKey previous = lastMove.isNormal() && keys.size() >= 2 ? keys[keys.size() - 2] : hash::HashKey();
  const bool matched = speculative_->searchedKey() == previous;
  TimeLimits limits{0, 0};
  // The give-up point comes from the limits the wait really uses: none when no run searches the
  // opponent's move (time_control.h, #4 and #5).
  if (matched) limits = speculative_->waitLimits(lastMove, assignTime(game, clamped));
  std::int64_t giveUp = giveUpMilliseconds(searcher_->assignTime(game, clamped).maximum, limits);
  // A run not searching the opponent's move has nothing to give: on this position the wait takes
  // a reply it stored earlier or nothing, at once; on another, the wait and the end of the run
  // take no more than the stop grace (#6).
  if (limits == TimeLimits{0, 0}) giveUp = std::min(giveUp, PONDER_STOP_GRACE_MS);
  if (lastMove.isNormal())
    result = speculative_->waitResult(
        lastMove, limits.standard, limits.maximum, *searcher_,
        static_cast<int>(std::min<std::int64_t>(clock.byoyomi, std::numeric_limits<int>::max())), giveUp);
  if (result.move.isNormal() && matched) {
    saveGameState(game);
    searcher_->saveSearchResult(game, result);
    return result;
  }
  if (result.move.isNormal())
    std::cerr << "note: the current position differs from the one which previous prediction search ran on\n";
  return searchAgain(game, clamped, start);
}

MoveWithComment SpeculativeSearchPlayer::searchAgain(const GameState& game, MoveClock clock, std::int64_t startMs) {
  std::cerr << "search again " << currentCTime() << std::flush;
  // The own search starts at once, on the searcher's own table and a checkmate searcher from the
  // store: a run that has not handed its thread back is set aside and ends on its own thread,
  // beside the search (the wait already gave it what the give-up point allowed).
  saveGameState(game);
  // The wait (for a run on the opponent's move, up to the give-up point) is spent from this move's
  // time: the searcher sees only what is left, and answers with a short search when that is little.
  clock.spent += std::max<std::int64_t>(clock_() - startMs, 0);
  return searcher_->selectBestMove(game, clock);
}

std::int64_t SpeculativeSearchPlayer::giveUpMilliseconds(std::int64_t searchMaximum, const TimeLimits& waitLimits) {
  return ponderGiveUpMilliseconds(searchMaximum, waitLimits);
}

bool SpeculativeSearchPlayer::stopSearchNow() {
  const bool searchStopped = searcher_->stopSearchNow();
  const bool waitEnded = speculative_->interruptWait();
  return searchStopped || waitEnded;
}

void SpeculativeSearchPlayer::clearStopRequest() {
  searcher_->clearStopRequest();
  speculative_->clearInterruption();
}

void SpeculativeSearchPlayer::giveBackSearchResources() { searcher_->giveBackSearchResources(); }

void SpeculativeSearchPlayer::setSpeculativeEnabled(int enabled) { speculative_->setEnabled(enabled); }

}  // namespace zuk::game_playing

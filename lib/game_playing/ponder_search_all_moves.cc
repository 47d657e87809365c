#include "game_playing/ponder_search_all_moves.h"

#include "core/library_config.h"
#include "game/game_state.h"
#include "game_playing/search_player.h"
#include "search/search_monitor.h"

#include <algorithm>
#include <exception>
#include <iostream>
#include <mutex>
#include <stdexcept>

namespace zuk::game_playing {

using SearchAllMoves = SpeculativeAllMoves::SearchAllMoves;

// The last best line a reply search showed (silent or not), from the searching thread, read by the
// player's: kept as the reply it would be, scored from BLACK's side, so that a wait that gives up
// answers with it and shows it as it shows a stored reply.
class SearchAllMoves::LastLine : public search::SearchMonitor {
 public:
  // A new reply search begins: nothing shown yet.
  void reset(Move reply) {
    std::lock_guard<std::mutex> guard(mutex_);
    reply_ = reply;
    line_ = MoveWithComment();
  }
  void showPV(const search::ShownLine& line) override {
    if (line.depth < 1 || !line.current.isNormal() || line.multiPV > 1) return;
    MoveWithComment shown(line.current);
    shown.moves.assign(line.first, line.last);
    shown.root_limit = line.depth * 200;
    shown.node_count = line.nodes;
    shown.elapsed = line.seconds;
    std::lock_guard<std::mutex> guard(mutex_);
    if (!reply_.isNormal()) return;
    // The reply search's side is the one that answers the predicted move.
    const ShownScore black = reply_.player() == WHITE ? line.score : line.score.negated();
    shown.value = black.centipawns;
    shown.mate = black.mate;
    line_ = std::move(shown);
  }
  MoveWithComment lineOf(Move reply) const {
    std::lock_guard<std::mutex> guard(mutex_);
    return reply == reply_ ? line_ : MoveWithComment();
  }

 private:
  mutable std::mutex mutex_;
  Move reply_ = MOVE_INVALID;
  MoveWithComment line_;
};

SearchAllMoves::SearchAllMoves(ResultTable* results) : last_line_(std::make_shared<LastLine>()), results_(results) {}

SearchAllMoves::~SearchAllMoves() = default;

void SearchAllMoves::setUp(const GameState& game, const SearchPlayer& searcher, int seconds, bool byoyomi) {
  try {
    searcher_.reset();
    searcher_ = cloneSearchPlayer(searcher);
    // Nothing of a run is heard until the opponent's move makes its search the real one.
    searcher_->setSilent(true);
    searcher_->setVerbose(1);
    searcher_->setNextIterationCoefficient(byoyomi ? 1.0 : 2.0);
    searcher_->addMonitor(last_line_);
    game_state_ = game.clone();
    generator_ = std::make_unique<Generator>(*game_state_, *searcher_, status_, mutex_, seconds, byoyomi);
    seconds_ = byoyomi ? seconds + std::min(seconds / 2, 30) : seconds;
  } catch (const std::exception& e) {
    searcher_.reset();
    std::cerr << "setUp " << e.what() << "\n";
    throw;
  }
}

void SearchAllMoves::stopNow() {
  // Never waits for the run's thread: a run not yet begun reads the flag before anything else.
  stop_flag_.store(true);
  const std::int32_t status = status_.load();
  if (!searcher_ || status == FINISHED || status == NOT_STARTED) return;
  std::cerr << "stopNow " << status << "\n";
  if (!searcher_->stopSearchNow()) std::cerr << "stop search failed\n";
}

void SearchAllMoves::opponentMoved(Move move) {
  stop_flag_.store(true);
  if (currentMove() != move) {
    stopNow();
    return;
  }
  searcher_->setSilent(false);
  searcher_->setNextIterationCoefficient(4.0);
  searcher_->setVerbose(2);
}

void SearchAllMoves::setTimeLimits(TimeLimits limits) {
  // A run not begun searches nothing yet: nothing to retime, and nobody waits for its thread.
  const std::int32_t status = status_.load();
  if (!searcher_ || status == FINISHED || status == NOT_STARTED) return;
  searcher_->setTimeLimits(limits);
}

std::int64_t SearchAllMoves::searchStartTime() {
  const std::int32_t status = status_.load();
  if (!searcher_ || status == FINISHED || status == NOT_STARTED) return 0;
  return searcher_->searchStartTime();
}

void SearchAllMoves::silence() {
  if (searcher_) searcher_->setSilent(true);
}

void SearchAllMoves::watchReplyLines(Move reply) { last_line_->reset(reply); }

MoveWithComment SearchAllMoves::lastLineOfReply(Move lastMove) const {
  if (!lastMove.isNormal() || currentMove() != lastMove) return MoveWithComment();
  return last_line_->lineOf(lastMove);
}

Move SearchAllMoves::currentMove() const { return current_move_.load(std::memory_order_acquire); }

void SearchAllMoves::setCurrentMove(Move move) { current_move_.store(move, std::memory_order_release); }

}  // namespace zuk::game_playing

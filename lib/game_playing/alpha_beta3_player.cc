#include "game_playing/alpha_beta3_player.h"

#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "game/game_state.h"
#include "search/alpha_beta3.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace zuk::game_playing {
namespace {

// While it lives, a thread that requests the search's stop once the deadline (on the search
// clock) has come, or while the player's stop request is latched; the request is repeated, so
// that a start of the search that clears the flag does not lose it.
class SearchWatch {
 public:
  SearchWatch(const SearchPlayer& player, search::SearchTimerCommon& common, std::int64_t deadline)
      : thread_([this, &player, &common, deadline] { watch(player, common, deadline); }) {}
  ~SearchWatch() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      done_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  SearchWatch(const SearchWatch&) = delete;
  SearchWatch& operator=(const SearchWatch&) = delete;

 private:
  void watch(const SearchPlayer& player, search::SearchTimerCommon& common, std::int64_t deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!done_) {
      if (player.stopRequested() || search::searchClockNow() >= deadline) common.requestStop();
      wake_.wait_for(lock, std::chrono::milliseconds(AlphaBeta3OpenMidEndingEvalPlayer::WATCH_PERIOD_MILLISECONDS));
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  // Last: the thread starts once the rest is built.
  std::thread thread_;
};

// The clock time at which the player stops a search started at `start` with this maximum.
std::int64_t stopDeadline(std::int64_t start, std::int64_t maximum) {
  if (maximum == TimeLimits::NO_LIMIT) return TimeLimits::NO_LIMIT;
  const std::int64_t allowed =
      std::max<std::int64_t>(0, maximum - AlphaBeta3OpenMidEndingEvalPlayer::MAXIMUM_TIME_MARGIN);
  if (allowed > TimeLimits::NO_LIMIT - start) return TimeLimits::NO_LIMIT;
  return start + allowed;
}

}  // namespace

std::unique_ptr<ComputerPlayer> AlphaBeta3OpenMidEndingEvalPlayer::clone() const {
  return std::make_unique<AlphaBeta3OpenMidEndingEvalPlayer>(*this);
}

int AlphaBeta3OpenMidEndingEvalPlayer::signedPawnValue(const state::NumEffectState& position) const {
  const int pawnPair = eval::ml::OpenMidEndingEval::pieceValue(newPtypeO(WHITE, PAWN)) -
                       eval::ml::OpenMidEndingEval::pieceValue(newPtypeO(BLACK, PAWN));
  const int capture = (pawnPair * (eval::ml::NewProgress::maxProgress() / 2)) & ~1;
  const int half = std::abs(capture) / 2;
  return position.turn() == BLACK ? half : -half;
}

bool AlphaBeta3OpenMidEndingEvalPlayer::searcherReady() const { return eval::ml::OpenMidEndingEval::initialized(); }

std::unique_ptr<search::SearchTimer> AlphaBeta3OpenMidEndingEvalPlayer::newSearcher(const GameState& game) {
  auto searcher = std::make_unique<search::AlphaBeta3>(game.state(), checkmateSearcher(), table(), &countRecorder());
  if (!eval::ml::OpenMidEndingEval::initialized()) throw std::runtime_error("evaluation function not initialized");
  if (const move_generation::MoveVector* skipped = excludedRootMoves())
    searcher->setRootMovesToSkip(std::vector<Move>(skipped->begin(), skipped->end()));
  searcher->setHistory(game.moveStack());
  return searcher;
}

Move AlphaBeta3OpenMidEndingEvalPlayer::runSearcher(search::SearchTimer& searcher, SearchRun& run,
                                                    MoveWithComment& result) {
  auto& alphaBeta3 = static_cast<search::AlphaBeta3&>(searcher);
  // The searcher reads only its standard time: it gets the earlier of the two limits.
  const std::pair<std::int64_t, std::int64_t> limits(std::min(run.limits.standard, run.limits.maximum),
                                                     run.limits.maximum);
  // The search's time runs from here, also while it waits for another player's search.
  const SearchWatch watch(*this, *searcher.common, stopDeadline(search::searchClockNow(), run.limits.maximum));
  return alphaBeta3.iterativeDeepening(run.depthLimit, run.deepeningStep, run.initialLimit, run.nodeLimit, limits,
                                       result);
}

}  // namespace zuk::game_playing

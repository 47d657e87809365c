#include "game_playing/alpha_beta2_player.h"

#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "game/game_state.h"
#include "search/alpha_beta2.h"
#include "search/search_monitor.h"
#include "search/search_timer.h"
#include "state/num_effect_state.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace zuk::game_playing {
namespace {

// The capture value of a BLACK pawn on the evaluation's scale.
template <class Eval>
int pawnCaptureValue();

template <>
int pawnCaptureValue<eval::ProgressEval>() {
  return eval::ProgressEval::captureValue(newPtypeO(BLACK, PAWN));
}

template <>
int pawnCaptureValue<eval::ml::OpenMidEndingEval>() {
  const int pawnPair = eval::ml::OpenMidEndingEval::pieceValue(newPtypeO(WHITE, PAWN)) -
                       eval::ml::OpenMidEndingEval::pieceValue(newPtypeO(BLACK, PAWN));
  return (pawnPair * (eval::ml::NewProgress::maxProgress() / 2)) & ~1;
}

template <class Eval>
bool evaluationReady() {
  return Eval::initialized();
}

// Holds off a standard time shorter than the maximum, and the maximum of a search that may run on
// past it until its first line (SearchRun's firstLineEnd), until the search has something of its
// own to answer: the searcher runs on the held end alone until its first root iteration reports a
// line or searches its root again, then the standard and the maximum apply from the searcher's next
// poll. A search cut before that answers without a line of its own, by the player's fallback,
// after spending its time all the same. Events of the AlphaBeta2 searcher: each root search (the
// quiescence step's at depth 0 first) begins with newDepth, and each best line found is shown.
class FirstLineGuard : public search::SearchMonitor {
 public:
  FirstLineGuard(search::SearchTimerCommon& timer, const TimeLimits& limits, std::int64_t held)
      : timer_(timer), limits_(limits), held_(held) {}

  // Whether anything is held: an end past the maximum, or a standard shorter than the maximum.
  static bool holds(const TimeLimits& limits, std::int64_t held) {
    return limits.maximum > 0 && (held > limits.maximum || (limits.standard > 0 && limits.standard < limits.maximum));
  }

  void newDepth(int depth) override {
    if (depth == 0) return;
    if (iterationBegun_) applyLimits();
    iterationBegun_ = true;
  }
  void showPV(const search::ShownLine& line) override {
    if (line.depth > 0) applyLimits();
  }

 private:
  void applyLimits() {
    if (applied_) return;
    applied_ = true;
    // Limits another thread set meanwhile (a search on the opponent's time that became the move's
    // own) stay as they are.
    timer_.applyTimeLimits(held_, limits_.standard, limits_.maximum);
  }

  search::SearchTimerCommon& timer_;
  const TimeLimits limits_;
  const std::int64_t held_;
  bool iterationBegun_ = false;
  bool applied_ = false;
};

}  // namespace

template <class Eval>
std::unique_ptr<ComputerPlayer> AlphaBeta2Player<Eval>::clone() const {
  return std::make_unique<AlphaBeta2Player<Eval>>(*this);
}

template <class Eval>
int AlphaBeta2Player<Eval>::signedPawnValue(const state::NumEffectState& position) const {
  const int half = std::abs(pawnCaptureValue<Eval>()) / 2;
  return position.turn() == BLACK ? half : -half;
}

template <class Eval>
bool AlphaBeta2Player<Eval>::searcherReady() const {
  return evaluationReady<Eval>();
}

template <class Eval>
std::unique_ptr<search::SearchTimer> AlphaBeta2Player<Eval>::newSearcher(const GameState& game) {
  if (!evaluationReady<Eval>()) throw std::runtime_error("evaluation function not initialized");
  auto searcher =
      std::make_unique<search::AlphaBeta2<Eval>>(game.state(), *checkmateSearcher(), table(), countRecorder());
  searcher->rootMovesToSkip = excludedRootMoves();
  searcher->setHistory(game.moveStack());
  searcher->multiPVWidth = config().multiPVWidth;
  return searcher;
}

template <class Eval>
Move AlphaBeta2Player<Eval>::runSearcher(search::SearchTimer& searcher, SearchRun& run, MoveWithComment& result) {
  auto& alphaBeta2 = dynamic_cast<search::AlphaBeta2<Eval>&>(searcher);
  std::pair<std::int64_t, std::int64_t> limits(run.limits.standard, run.limits.maximum);
  if (FirstLineGuard::holds(run.limits, run.firstLineEnd)) {
    searcher.addMonitor(std::make_shared<FirstLineGuard>(*searcher.common, run.limits, run.firstLineEnd));
    limits = {run.firstLineEnd, run.firstLineEnd};
  }
  const Move move = alphaBeta2.iterativeDeepening(run.depthLimit, run.deepeningStep, run.initialLimit, run.nodeLimit,
                                                  limits, &result);
  const search::AlphaBeta2SharedRoot& root = *alphaBeta2.sharedRoot;
  if (!root.rootPVs.empty() && !root.rootPVs.back().moves.empty()) run.lastReportedMove = root.rootPVs.back().moves[0];
  // The best move of the last root search that returned: the quiescence step's when no iteration did.
  if (!root.rootValues.empty()) run.quiescenceMove = root.lastBestMove;
  return move;
}

template class AlphaBeta2Player<eval::ProgressEval>;
template class AlphaBeta2Player<eval::ml::OpenMidEndingEval>;

}  // namespace zuk::game_playing

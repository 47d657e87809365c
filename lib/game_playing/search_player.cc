#include "game_playing/search_player.h"

#include "game_playing/search_resources.h"

#include "checkmate/dual_dfpn.h"
#include "checkmate/immediate_checkmate.h"
#include "core/library_config.h"
#include "eval/see.h"
#include "game/game_state.h"
#include "game/time_keeper.h"
#include "misc/line_output.h"
#include "move_generation/all_moves.h"
#include "search/count_recorder.h"
#include "search/search_monitor.h"
#include "search/search_timer.h"
#include "search/simple_hash_table.h"
#include "search/usi_monitor.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"
#include "state/position_classifiers.h"

#include <algorithm>
#include <iostream>
#include <new>
#include <stdexcept>

namespace zuk::game_playing {
namespace {

// A move request before the evaluation is loaded (a "go" before the first "isready") is answered
// without a search. Why is said on standard error, and in USI mode to the GUI too, which shows
// nothing of that stream: its answer would otherwise look searched.
void tellNoEvaluation(bool silent) {
  const std::string reason = "no search: evaluation function not initialized";
  misc::writeErrorLine(reason);
  if (LibraryConfig::usiMode() && !silent) misc::writeOutputLine("info string " + reason);
}

// The deepening step of a search: smaller steps for a move with less than 10 seconds, so that
// more iterations finish.
int deepeningStepFor(int step, const TimeLimits& limits) {
  if (limits.standard != TimeLimits::NO_LIMIT && static_cast<double>(limits.standard) / 1000.0 < 10.0)
    return std::min(step, 100);
  return step;
}

// A short search (a standard time under SHORT_STANDARD_MILLISECONDS) begins at the limit of one
// ply: the first line of a two-ply iteration can take a hundred thousand nodes of mate tests where
// a king is under attack, hundreds of milliseconds on a busy machine, one ply's a few hundred
// nodes, so that a short search still answers from a line of its own.
constexpr std::int64_t SHORT_STANDARD_MILLISECONDS = 500;
constexpr int ONE_PLY_LIMIT = 200;

int initialLimitFor(int initialLimit, const TimeLimits& limits) {
  if (limits.standard < SHORT_STANDARD_MILLISECONDS) return std::min(initialLimit, ONE_PLY_LIMIT);
  return initialLimit;
}

// A search that memory stopped ended long before its limits; its monitors tell why once it has
// returned (the timer stops it under its lock, where no output belongs).
void tellMemoryStop(const search::SearchTimerCommon& common) {
  if (!common.memoryStopped.load(std::memory_order_relaxed)) return;
  const std::uint64_t limit = LibraryConfig::memoryUseLimit();
  for (const std::shared_ptr<search::SearchMonitor>& monitor : common.monitors) monitor->memoryFull(limit);
}

// Counts one more caller while it lives, so that every way out counts it off.
class CallCount {
 public:
  explicit CallCount(std::atomic<int>& count) : count_(count) { count_.fetch_add(1); }
  ~CallCount() { count_.fetch_sub(1); }
  CallCount(const CallCount&) = delete;
  CallCount& operator=(const CallCount&) = delete;

 private:
  std::atomic<int>& count_;
};

// Sets the flag while it lives, so that every way out of a search clears it.
class SearchingFlag {
 public:
  explicit SearchingFlag(std::atomic<bool>& flag) : flag_(flag) { flag_.store(true); }
  ~SearchingFlag() { flag_.store(false); }
  SearchingFlag(const SearchingFlag&) = delete;
  SearchingFlag& operator=(const SearchingFlag&) = delete;

 private:
  std::atomic<bool>& flag_;
};

bool contains(const move_generation::MoveVector* moves, Move move) {
  return moves != nullptr && std::find(moves->begin(), moves->end(), move) != moves->end();
}

// The best of the playable moves by a one-ply look, for an answer without a search: a mate at once
// when the quick mate test finds one, else the move that gains most by the static exchange on its
// square (the first generated among equals).
Move bestByOnePly(const state::NumEffectState& position, const move_generation::MoveVector& legal,
                  const move_generation::MoveVector* skipped) {
  const Player turn = position.turn();
  Move mate;
  if (!position.hasEffectAt(alt(turn), position.kingSquareOf(turn)) &&
      checkmate::ImmediateCheckmate::hasCheckmateMoveWithBest(turn, position, mate) && !contains(skipped, mate) &&
      std::find(legal.begin(), legal.end(), mate) != legal.end())
    return mate;
  Move best = MOVE_INVALID;
  int bestGain = 0;
  for (Move move : legal) {
    if (contains(skipped, move)) continue;
    const int gain = eval::computeSee(position, move, PieceMask(), PieceMask());
    if (best == MOVE_INVALID || gain > bestGain) {
      best = move;
      bestGain = gain;
    }
  }
  return best;
}

// The limits of a search whose margin (or a wait before it, a run on the opponent's time given up)
// left it no time, or less than these, by the clock arithmetic while the clock still holds some:
// while time remains the answer comes from a search of its own, the shortest there is, never from
// the one-ply look. Time remains from the least allowance of a search on, and in sudden death
// (where a share under a second is none) from a second on.
TimeLimits lastResortLimits(const MoveClock& request) {
  const MoveClock clock = request.charged();
  const std::int64_t allowance = clock.remaining() + std::max<std::int64_t>(clock.byoyomi, 0);
  const bool suddenDeath = request.byoyomi <= 0 && request.increment <= 0;
  if (allowance < (suddenDeath ? SHORT_SEARCH_CLOCK_MILLISECONDS : MINIMUM_SEARCH_MILLISECONDS)) return {0, 0};
  const std::int64_t shortest = std::min(allowance / 4, SHORT_SEARCH_MILLISECONDS);
  return {shortest, shortest};
}

// Whether the move mates at once: it gives check and leaves the opponent no legal move.
bool matesAtOnce(const state::NumEffectState& position, Move move) {
  state::NumEffectState after(position);
  after.makeMove(move);
  const Player defender = after.turn();
  const Position king = after.kingSquareOf(defender);
  if (!king.isOnBoard() || !after.hasEffectAt(alt(defender), king)) return false;
  move_generation::MoveVector replies;
  move_generation::generateLegalMoves(after, replies);
  return replies.empty();
}

}  // namespace

SearchPlayer::SearchPlayer()
    : store_(SearchResourceStore::processStore()), countRecorder_(std::make_unique<search::CountRecorder>()) {}

SearchPlayer::SearchPlayer(const SearchPlayer& other)
    : ComputerPlayer(other),
      config_(other.config_),
      store_(other.store_),
      countRecorder_(std::make_unique<search::CountRecorder>()),
      savedResults_(other.savedResults_) {
  speculative_search_allowed_ = other.speculative_search_allowed_;
}

SearchPlayer::~SearchPlayer() { giveBackSearchResources(); }

void SearchPlayer::pushMove(Move) { store_->giveBack(std::move(checkmateSearcher_)); }

void SearchPlayer::popMove() { store_->giveBack(std::move(checkmateSearcher_)); }

bool SearchPlayer::isReasonableMove(const GameState& game, Move, int) {
  setUpTable(game, signedPawnValue(game.state()));
  return true;
}

void SearchPlayer::setDepthLimit(int depthLimit, int initialLimit, int deepeningStep) {
  config_.depthLimit = depthLimit;
  config_.initialLimit = initialLimit;
  config_.deepeningStep = deepeningStep;
}

void SearchPlayer::setNodeLimit(std::uint32_t nodeLimit) { config_.nodeLimit = nodeLimit; }

void SearchPlayer::setTableLimit(std::uint32_t capacity, int minimumRecordLimit) {
  config_.tableCapacity = capacity;
  config_.tableMinimumRecordLimit = minimumRecordLimit;
  std::unique_ptr<search::SimpleHashTable> table;
  {
    std::lock_guard<std::mutex> guard(runningMutex_);
    table = std::move(table_);
  }
  store_->giveBack(std::move(table));
}

// The three settings that other threads change store the setting and the running searcher's (or
// table's) copy under one lock, the one the set-up and the searcher's replacement read them
// under: of two calls on two threads, the later one holds in both.
void SearchPlayer::setVerbose(int verbosity) {
  // Called from another thread too (the speculative search makes a reply heard once it is
  // played): the table may be changing hands in a set-up.
  std::lock_guard<std::mutex> guard(runningMutex_);
  config_.verbosity = verbosity;
  if (table_) table_->setVerbose(verbosity);
}

void SearchPlayer::setSilent(bool silent) {
  {
    std::lock_guard<std::mutex> guard(runningMutex_);
    config_.silent = silent;
    if (runningTimer_) runningTimer_->silent.store(silent);
  }
  // The caller may write no line after the silence (no stored line to show, a declared win) before
  // its "bestmove", which does not take the lines' lock: a line of this player's search that read
  // "heard" just before must be out by the time this returns. Outside runningMutex_, so that a
  // search switched out holding the lines' lock holds up no setting of another thread.
  if (silent) search::UsiMonitor::waitForHeardLines();
}

void SearchPlayer::setNextIterationCoefficient(double coefficient) {
  std::lock_guard<std::mutex> guard(runningMutex_);
  config_.nextIterationCoefficient = coefficient;
  if (runningTimer_) runningTimer_->setNextIterationCoefficient(coefficient);
}

void SearchPlayer::addMonitor(std::shared_ptr<search::SearchMonitor> monitor) {
  config_.monitors.push_back(std::move(monitor));
}

void SearchPlayer::setTimeLimits(TimeLimits limits) {
  std::lock_guard<std::mutex> guard(runningMutex_);
  if (runningTimer_) runningTimer_->setTimeLimits(limits.standard, limits.maximum);
}

std::int64_t SearchPlayer::searchStartTime() const {
  std::lock_guard<std::mutex> guard(runningMutex_);
  return runningTimer_ ? runningTimer_->searchStartTime() : 0;
}

void SearchPlayer::saveSearchResult(const GameState& game, const MoveWithComment& result) {
  savedResults_[static_cast<std::size_t>(game.moveStack().size() % 8)] = result;
}

bool SearchPlayer::stopSearchNow() {
  const bool alreadyLatched = stopRequested_.exchange(true);
  {
    std::lock_guard<std::mutex> guard(runningMutex_);
    if (searchInProgress_.load() && runningTimer_) {
      runningTimer_->requestStop();
      return true;
    }
  }
  // Within a move request the latch is read before the search runs, or the answer is being made:
  // the request is taken. The front end offers its stop again every few milliseconds until one
  // is taken; a request already latched is taken too (the next search will see it), so one
  // request writes one line at most.
  if (alreadyLatched || moveRequestsInProgress_.load() > 0) return true;
  std::cerr << "SearchPlayer not searching " << currentCTime();
  return false;
}

TimeLimits SearchPlayer::assignTime(const GameState& game, const MoveClock& clock) const {
  const int verbosity = table_ ? table_->verboseLevel() : 0;
  const std::int64_t stall = config_.stallReading ? config_.stallReading() : 0;
  return assignTimeLimits(game, clock, verbosity, config_.timeMarginMilliseconds, stall);
}

MoveWithComment SearchPlayer::selectBestMove(const GameState& game, const MoveClock& clock) {
  const CallCount inMoveRequest(moveRequestsInProgress_);
  if (state::canDeclareWin(game.state())) return MoveWithComment(MOVE_DECLARE_WIN);
  if (byoyomiExceedsMainTime(clock) && config_.nextIterationCoefficient > 1.0) setNextIterationCoefficient(1.0);
  TimeLimits limits = assignTime(game, clock);
  // A few milliseconds by the arithmetic (a wait before the search took the rest) complete no
  // iteration: while time remains the search gets the shortest one at least.
  if (const TimeLimits shortest = lastResortLimits(clock); limits.maximum < shortest.maximum) limits = shortest;
  MoveWithComment result;
  if (limits.maximum > 0 && searcherReady()) {
    result = search(game, limits, firstLineMilliseconds(limits, clock));
  } else {
    // Too little time for the table's set-up, or no evaluation to search with yet (a "go" before
    // the data are loaded): the fallback answers, with nothing of an earlier position's search
    // among its candidates.
    if (!searcherReady()) tellNoEvaluation(config_.silent);
    lastReportedMove_ = quiescenceMove_ = MOVE_INVALID;
  }
  if (!result.move.isNormal()) {
    const Move fallback = fallbackMove(game);
    if (fallback != MOVE_INVALID) {
      // The last line the searcher reported began with its first move: a line of its own is shown
      // for any other fallback, and for the loss a search proved.
      const bool shown = fallback == lastReportedMove_ && result.mate == 0;
      result.move = fallback;
      result.moves.clear();
      if (!shown) {
        // A mate at once is shown as the mate it is (from BLACK's side, as the result holds it),
        // not as the even score of a line nothing was searched for.
        const Player turn = game.state().turn();
        if (matesAtOnce(game.state(), fallback)) result.mate = turn == BLACK ? 1 : -1;
        showFallbackAnswer(result, turn);
      }
    }
  }
  return result;
}

void SearchPlayer::showFallbackAnswer(const MoveWithComment& answer, Player turn) const {
  const ShownScore black{answer.value, answer.mate};
  search::ShownLine line;
  line.depth = answer.root_limit / 200;
  line.nodes = answer.node_count;
  line.seconds = answer.elapsed;
  line.score = turn == BLACK ? black : black.negated();
  line.current = answer.move;
  if (runningSearcher_ && !runningSearcher_->common->monitors.empty()) {
    for (const std::shared_ptr<search::SearchMonitor>& monitor : runningSearcher_->common->monitors)
      monitor->showPV(line);
    return;
  }
  // No searcher ran for this answer (too little time, a stop before the set-up): in USI mode the
  // line goes out directly, unless the player is silent by the time the line's lock is taken.
  if (LibraryConfig::usiMode()) search::UsiMonitor(&config_.silent.word()).showPV(line);
}

Move SearchPlayer::fallbackMove(const GameState& game) const {
  move_generation::MoveVector legal;
  move_generation::generateLegalMoves(game.state(), legal);
  const auto playable = [&](Move move) {
    return move.isNormal() && !contains(rootMovesToSkip_, move) &&
           std::find(legal.begin(), legal.end(), move) != legal.end();
  };
  if (playable(lastReportedMove_)) return lastReportedMove_;
  if (playable(quiescenceMove_)) return quiescenceMove_;
  if (const Move expected = expectedMove(game); playable(expected)) return expected;
  return bestByOnePly(game.state(), legal, rootMovesToSkip_);
}

Move SearchPlayer::expectedMove(const GameState& game) const {
  const std::vector<hash::HashKey>& keys = game.hashHistory();
  const std::size_t played = static_cast<std::size_t>(game.moveStack().size());
  if (keys.size() < 3 || played < 2) return MOVE_INVALID;
  // The search two plies back was saved at the number of moves then played.
  const MoveWithComment& earlier = savedResults_[(played - 2) % 8];
  if (earlier.root_key != keys[keys.size() - 3] || earlier.moves.size() < 2) return MOVE_INVALID;
  if (earlier.moves[0] != game.moveStack().lastMove()) return MOVE_INVALID;
  return earlier.moves[1];
}

MoveWithComment SearchPlayer::search(const GameState& game, TimeLimits limits, std::int64_t firstLineEnd) {
  const CallCount inSearch(moveRequestsInProgress_);
  lastReportedMove_ = quiescenceMove_ = MOVE_INVALID;
  if (stopRequested_.load()) {
    // The answer is due now (a stop from the GUI, a quit): no table is cleared or built for a
    // search that would not run, and no earlier searcher's monitors show this answer.
    MoveWithComment stopped;
    stopped.root_key = hash::HashKey::fromState(game.state());
    {
      std::lock_guard<std::mutex> guard(runningMutex_);
      runningTimer_.reset();
    }
    runningSearcher_.reset();
    return stopped;
  }
  const std::int64_t setUp = setUpTable(game, signedPawnValue(game.state()));
  limits = subtractSetUpTime(limits, setUp);
  firstLineEnd = std::max(limits.maximum, firstLineEnd - std::max<std::int64_t>(setUp, 0));
  MoveWithComment result;
  result.root_key = hash::HashKey::fromState(game.state());
  // A stop that came during the set-up (a run on the opponent's time let go) ends the search
  // before a searcher is built.
  if (stopRequested_.load()) return result;
  if (!replaceSearcher(game)) return result;

  search::SearchTimer& searcher = *runningSearcher_;
  for (const auto& monitor : config_.monitors) searcher.addMonitor(monitor);
  searcher.common->nodeLimit = config_.hardNodeLimit;
  SearchRun run;
  run.limits = limits;
  run.firstLineEnd = firstLineEnd;
  run.depthLimit = config_.depthLimit;
  run.initialLimit = initialLimitFor(config_.initialLimit, limits);
  run.deepeningStep = deepeningStepFor(config_.deepeningStep, limits);
  run.nodeLimit = config_.nodeLimit;
  if (!runUnlessStopped(run, result)) return result;
  lastReportedMove_ = run.lastReportedMove;
  quiescenceMove_ = run.quiescenceMove;
  saveSearchResult(game, result);
  return result;
}

bool SearchPlayer::runUnlessStopped(SearchRun& run, MoveWithComment& result) {
  // The flag goes up before the request is read: a stop that comes at any time either finds the
  // flag and reaches the searcher, or is seen here.
  SearchingFlag searching(searchInProgress_);
  if (stopRequested_.load()) return false;
  result.move = runSearcher(*runningSearcher_, run, result);
  tellMemoryStop(*runningSearcher_->common);
  return true;
}

bool SearchPlayer::replaceSearcher(const GameState& game) {
  {
    std::lock_guard<std::mutex> guard(runningMutex_);
    runningTimer_.reset();
  }
  runningSearcher_.reset();
  std::unique_ptr<search::SearchTimer> searcher;
  try {
    searcher = newSearcher(game);
  } catch (const std::bad_alloc&) {
    std::cerr << "panic. allocation of " << searcherName() << " failed\n";
    return false;
  }
  // What other threads set (setSilent, setNextIterationCoefficient) goes into the new searcher
  // under the lock they store into the running one with: a setting that comes at any time reaches
  // either the setting read here or the searcher, and is never overwritten by an older value.
  std::lock_guard<std::mutex> guard(runningMutex_);
  searcher->common->silent.store(config_.silent);
  searcher->common->setNextIterationCoefficient(config_.nextIterationCoefficient);
  runningTimer_ = searcher->common;
  runningSearcher_ = std::move(searcher);
  return true;
}

std::unique_ptr<SearchPlayer> cloneSearchPlayer(const SearchPlayer& player) {
  std::unique_ptr<ComputerPlayer> copy = player.clone();
  auto* asSearcher = dynamic_cast<SearchPlayer*>(copy.get());
  if (asSearcher == nullptr) throw std::logic_error("the copy of a search player is no search player");
  copy.release();
  return std::unique_ptr<SearchPlayer>(asSearcher);
}

}  // namespace zuk::game_playing

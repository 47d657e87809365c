#ifndef ZUK_SEARCH_ALPHA_BETA2_DRIVER_IMPL_H
#define ZUK_SEARCH_ALPHA_BETA2_DRIVER_IMPL_H

// Iterative deepening and the mate pass over the root line of AlphaBeta2; included only by the
// files that instantiate the searcher for an evaluation.

#include "core/library_config.h"
#include "core/no_more_memory.h"
#include "core/no_more_time.h"
#include "core/platform.h"
#include "game/computer_player.h"
#include "game/time_keeper.h"
#include "move_generation/all_moves.h"
#include "record/csa.h"
#include "search/alpha_beta2_root_impl.h"

#include <algorithm>
#include <ctime>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

namespace zuk::search {

namespace alpha_beta2_driver {

inline double secondsSince(std::int64_t start) { return static_cast<double>(searchClockNow() - start) / 1000.0; }

inline double memoryPercent() {
  return 100.0 * static_cast<double>(residentMemoryUse()) / static_cast<double>(LibraryConfig::memoryUseLimit());
}

// While alive, the mate searches of a search answer to its clock: a root mate test takes a budget
// of up to a few hundred thousand nodes, and the mate pass over the line tens of thousands per
// position, which can run for a second or more on a loaded machine, well past a time limit. The
// poll comes every few mate-search nodes and costs two flag tests there, so that the timer
// thread's flag ends the mate search at the next poll whatever its node rate.
class MateSearchesOnTheClock {
 public:
  MateSearchesOnTheClock(checkmate::DualDfpn& searcher, SearchTimer& timer) : searcher_(searcher) {
    searcher_.setStopPoll(&SearchTimer::pollMateSearch, &timer, SearchTimer::MATE_POLL_INTERVAL);
  }
  ~MateSearchesOnTheClock() { searcher_.setStopPoll(nullptr, nullptr, 0); }
  MateSearchesOnTheClock(const MateSearchesOnTheClock&) = delete;
  MateSearchesOnTheClock& operator=(const MateSearchesOnTheClock&) = delete;

 private:
  checkmate::DualDfpn& searcher_;
};

}  // namespace alpha_beta2_driver

template <class Eval>
bool AlphaBeta2<Eval>::checkmatePassOverPV(int budget) {
  using alpha_beta2_root::kingInCheck;
  if (this->sharedRoot->rootPVs.empty()) return false;
  const RootPV line = this->sharedRoot->rootPVs.back();
  state::NumEffectState copy(this->state);
  checkmate::PathEncoding linePath = this->pathKey;
  bool changed = false;
  const int verbose = this->table->verboseLevel();
  for (std::size_t i = 0; i < line.moves.size(); ++i) {
    const Move m = line.moves[i];
    if (!m.isPass() && !copy.isValidMove(m, true)) {
      std::cerr << "pv error " << m << "\n" << copy;
      return false;
    }
    copy.makeMove(m);
    linePath.pushMove(m);
    const Player p = copy.turn();
    if (kingInCheck(copy, p)) continue;
    hash::HashKey key = hash::HashKey::fromState(copy);
    SimpleHashRecord* record = this->table->allocate(key, 2000);
    if (!record) break;
    Move mate = MOVE_INVALID;
    if (!this->checkmateSearcher->isWinningState(0, copy, key, linePath, mate, m) &&
        this->checkmateSearcher->isWinningState(budget, copy, key, linePath, mate, m)) {
      record->setAbsoluteValue(mate, p == BLACK ? alpha_beta2_root::MATE : -alpha_beta2_root::MATE);
      if (verbose != 0) std::cerr << "  pv checkmate " << record::csa::moveToStr(m) << "(" << i << ")\n";
      changed = true;
    }
    copy.changeTurn();
    key.flipTurn();
    const checkmate::PathEncoding threatPath(alt(p));
    Move threat = MOVE_INVALID;
    if (!this->checkmateSearcher->isWinningState(1, copy, key, threatPath, threat, Move::makePass(p)) &&
        this->checkmateSearcher->isWinningState(budget, copy, key, threatPath, threat, Move::makePass(p))) {
      record->qrecord.threatmate.setStatus(p, THREATMATE);
      record->qrecord.threatmate.threatmate_move[playerToIndex(p)] = threat;
      if (verbose != 0) std::cerr << "  pv threatmate " << record::csa::moveToStr(m) << "(" << i << ")\n";
      changed = true;
    }
    copy.changeTurn();
  }
  this->checkmateSearcher->runGC();
  this->updateCheckmateCount();
  return changed;
}

// The root moves whose positions the table already proves good for the side to move there.
template <class Eval>
void AlphaBeta2<Eval>::listPrebounds() const {
  move_generation::MoveVector moves;
  move_generation::generateLegalMoves(this->state, moves);
  const hash::HashKey& rootKey = this->repetitionCounter.hashHistory().back();
  for (const Move m : moves) {
    const SimpleHashRecord* record = this->table->find(rootKey.newHashWithMove(m));
    if (record && record->lower_limit > alpha_beta2_root::PROOF_LIMIT)
      std::cerr << "prebound value " << record::csa::moveToStr(m) << " " << record->lower_bound << " "
                << record->upper_bound << "\n";
  }
}

template <class Eval>
int AlphaBeta2<Eval>::rootSearch(rating::MoveLogProb& bestMove, int limit) {
  return this->state.turn() == BLACK ? searchRoot<BLACK>(-FULL_WINDOW, FULL_WINDOW, bestMove, limit)
                                     : searchRoot<WHITE>(-FULL_WINDOW, FULL_WINDOW, bestMove, limit);
}

// An iteration searched again, at most MAX_SEARCHES_PER_ITERATION times, while the mate pass over
// its line stores something new. On an error the counts are reported before it goes on.
template <class Eval>
int AlphaBeta2<Eval>::searchIteration(rating::MoveLogProb& bestMove, int limit, int budget, std::int64_t start) {
  int value = 0;
  try {
    for (int searches = 1;; ++searches) {
      value = rootSearch(bestMove, limit);
      this->sharedRoot->rootValues.push_back(value);
      this->sharedRoot->lastBestMove = bestMove.move;
      if (stopSeen() || searches == MAX_SEARCHES_PER_ITERATION) break;
      if (!checkmatePassOverPV(budget)) break;
      this->common->stable = false;
    }
  } catch (...) {
    const double elapsed = alpha_beta2_driver::secondsSince(start);
    this->updateCheckmateCount();
    this->recorder.report(bestMove.move, elapsed, this->table->verboseLevel() != 0);
    throw;
  }
  return value;
}

template <class Eval>
void AlphaBeta2<Eval>::writeStatistics(Move move, bool percent) const {
  const double mem =
      100.0 * static_cast<double>(residentMemoryUse()) / static_cast<double>(LibraryConfig::memoryUseLimit());
  // Four digits for this line only: the stream's other users keep their own precision.
  const std::streamsize precision = std::cerr.precision(4);
  std::cerr << "<= " << record::csa::moveToStr(move) << "  mpn " << this->mpnStat.average() << " cut "
            << this->cutStat.average() << " alpha " << this->alphaStat.average() << " last " << this->lastStat.average()
            << " ext " << (percent ? 100.0 * this->extStat.average() : this->extStat.average()) << (percent ? "%" : "")
            << " ext_limit " << this->extLimitStat.average() << " mem " << mem << "\n";
  std::cerr.precision(precision);
}

template <class Eval>
void AlphaBeta2<Eval>::fillResult(game_playing::MoveWithComment& result, Move move, const AlphaBeta2AnswerLine& answer,
                                  std::int64_t start) const {
  // Every node the search's lines counted, the mate searches' too: the stored reply's line that
  // shows this count follows those lines.
  result.node_count = this->recorder.totalNodeCount();
  result.elapsed = alpha_beta2_driver::secondsSince(start);
  result.moves.clear();
  result.root_limit = this->rootLimit;
  if (this->sharedRoot->rootValues.size() <= 1) return;
  result.move = move;
  // The answer's own line and value, not the last ones reported: a stop while an iteration is
  // searched again after the mate pass over its line ends the search with the last finished
  // iteration's move (none in the first iteration), while the iteration's first search may have
  // reported a new best move, its line and its value.
  const Move* first = answer.moves.data();
  const Move* last = first + answer.moves.size();
  for (const Move* m = answer.moves.empty() ? last : first + 1; m != last; ++m) result.moves.push_back(*m);
  // The scale and the mate rule of the search's own lines, turned to BLACK's view.
  const Player turn = this->rootState.turn();
  const ShownScore score = lineScore(turn, answer.value, first, last);
  const ShownScore black = turn == BLACK ? score : score.negated();
  result.value = black.centipawns;
  result.mate = black.mate;
}

template <class Eval>
void AlphaBeta2<Eval>::noteFailure(const std::exception& error) {
  // A stop (a request, the time, the node limit) and a memory stop are no failures.
  if (dynamic_cast<const misc::NoMoreTime*>(&error) || dynamic_cast<const NoMoreMemory*>(&error)) return;
  failure_ = error.what();
}

template <class Eval>
void AlphaBeta2<Eval>::tellOwnEnd(std::optional<SearchEnd> cause) const {
  const SearchTimerCommon& timer = *this->common;
  // The player tells of a memory stop itself; a stop request and the time need no word.
  if (timer.memoryStopped.load(std::memory_order_relaxed) || this->rootMovesToSkip) return;
  const std::uint64_t hardNodeLimit = timer.nodeLimit;
  if (!failure_.empty())
    cause = SearchEnd::FAILURE;
  else if (timer.stopReason.load(std::memory_order_relaxed) == SearchTimerCommon::REQUESTED)
    return;
  else if (!cause && hardNodeLimit != SearchTimerCommon::NO_NODE_LIMIT &&
           this->recorder.totalNodeCount() > hardNodeLimit)
    cause = SearchEnd::NODE_LIMIT;
  if (!cause) return;
  for (const auto& monitor : timer.monitors) monitor->endedOnItsOwn(*cause, this->rootLimit / 200, failure_);
}

template <class Eval>
Move AlphaBeta2<Eval>::iterativeDeepening(int limit, int step, int initialLimit, std::uint32_t nodeLimit,
                                          std::pair<std::int64_t, std::int64_t> timeAssignment,
                                          game_playing::MoveWithComment* resultRecord) {
  using alpha_beta2_driver::secondsSince;
  SearchTimerCommon& timer = *this->common;
  const alpha_beta2_driver::MateSearchesOnTheClock mateSearchesOnTheClock(*this->checkmateSearcher, *this);
  timer.startSearch();
  timer.setTimeLimits(timeAssignment.first, timeAssignment.second);
  const std::int64_t start = timer.searchStartTime();
  const int verbose = this->table->verboseLevel();
  if (verbose > 2) std::cerr << "AlphaBeta2 " << game_playing::formatCTime(std::time(nullptr));
  if (verbose != 0)
    std::cerr << " time assign/max " << static_cast<double>(timeAssignment.first) / 1000.0 << "/"
              << static_cast<double>(timeAssignment.second) / 1000.0 << "\n";
  initialLimit = std::min(initialLimit, limit);
  this->recorder.resetNodeCount();
  int current = initialLimit;
  Move result = MOVE_INVALID;
  this->sharedRoot->rootPVs.clear();
  rating::MoveLogProb bestMove(MOVE_INVALID, 0);
  // Set when the search ends on its own (before its time or a stop request ends it).
  std::optional<SearchEnd> ownEnd;
  failure_.clear();
  const auto finish = [&] {
    if (verbose > 1) writeStatistics(result, false);
    AlphaBeta2AnswerLine answer = answerLine(result);
    // One result whatever is attached: the record (value, mate) that the player keeps and that a
    // pondering reply's line is read from is the one the display shows.
    completeLoneAnswer(answer);
    this->updateCheckmateCount();
    showAnswerLine(result, answer);
    tellOwnEnd(ownEnd);
    if (resultRecord) fillResult(*resultRecord, result, answer, start);
    return result;
  };
  try {
    if (verbose > 1) listPrebounds();
    const int quiesceValue = rootSearch(bestMove, 0);
    this->sharedRoot->rootValues.push_back(quiesceValue);
    this->sharedRoot->lastBestMove = bestMove.move;
    if (verbose > 1) std::cerr << "=> quiesce " << record::csa::moveToStr(bestMove.move) << "\n";
    double last = 0.0, total = 0.0;
    bool finalIteration = current >= limit || stopSeen();
    while (!finalIteration) {
      if (verbose > 1)
        std::cerr << "=> iteration " << current << " (" << last << ", " << total << " sec)"
                  << " mem " << alpha_beta2_driver::memoryPercent() << "%\n";
      const std::uint64_t iterationStartNodes = this->nodeCount;
      searchIteration(bestMove, current, limit > 1200 ? 40000 : 10000, start);
      result = bestMove.move;
      const double elapsed = secondsSince(start);
      last = elapsed - total;
      total = elapsed;
      this->updateCheckmateCount();
      if (verbose > 2) writeStatistics(bestMove.move, true);
      const std::int64_t standard = timer.standardTime.load(std::memory_order_acquire);
      double coefficient = timer.nextIterationCoefficient.load(std::memory_order_relaxed);
      if (!timer.stable) coefficient = std::min(coefficient, 0.5);
      // In 64 bits: four times a count past 2^30 would wrap in 32. All ones is no limit.
      const bool nodeStop =
          nodeLimit != NO_NODE_LIMIT && 4 * static_cast<std::uint64_t>(this->recorder.nodeCount) > nodeLimit;
      bool timeStop = false;
      if (standard != SearchTimerCommon::NOT_SET &&
          last * coefficient > static_cast<double>(standard) / 1000.0 - secondsSince(start)) {
        timeStop = true;
      } else if (standard != SearchTimerCommon::NOT_SET) {
        if (SimpleHashRecord* root = this->table->find(this->repetitionCounter.hashHistory().back()))
          root->node_count += static_cast<std::uint32_t>(this->nodeCount - iterationStartNodes);
      }
      this->recorder.report(result, total, (timeStop || nodeStop) && verbose != 0);
      if (timeStop || nodeStop || stopSeen()) {
        if (verbose != 0) {
          const int reason = timer.stopReason.load(std::memory_order_relaxed);
          const char* why = reason == SearchTimerCommon::MEMORY                      ? "memory full"
                            : timeStop || reason == SearchTimerCommon::TIME_OR_NODES ? "time"
                            : nodeStop                                               ? "node count"
                            : reason == SearchTimerCommon::REQUESTED                 ? "outside"
                                                                                     : "other reason";
          std::cerr << "iteration stop at " << current << " by " << why << "\n";
        }
        if (nodeStop) ownEnd = SearchEnd::NODE_LIMIT;
        return finish();
      }
      this->testStop();
      current += step;
      finalIteration = current >= limit || stopSeen();
    }
    if (stopSeen()) {
      // A stop between iterations ends the search: the final iteration's mate tests would run
      // before any stop test.
      return finish();
    }
    for (;;) {
      if (verbose > 1)
        std::cerr << "=> final iteration " << current << " (" << last << ", " << total << " sec)"
                  << " mem " << alpha_beta2_driver::memoryPercent() << "%\n";
      searchIteration(bestMove, limit, limit > 1200 ? 40000 : 10000, start);
      result = bestMove.move;
      this->updateCheckmateCount();
      this->recorder.report(result, secondsSince(start), verbose != 0);
      if (result.to() != Position()) break;
      this->testStop();
      if (limit > 1999) break;
      limit += 200;
      if (verbose != 0) std::cerr << "  extend limit to " << limit << " before resign\n";
    }
    ownEnd = SearchEnd::DEPTH_LIMIT;
  } catch (const std::exception& error) {
    if (!LibraryConfig::usiMode()) std::cerr << "std exception " << error.what() << "\n";
    noteFailure(error);
  } catch (...) {
    std::cerr << "unknown exception\n";
  }
  return finish();
}

}  // namespace zuk::search

#endif

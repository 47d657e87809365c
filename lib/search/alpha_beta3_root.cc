// The top of AlphaBeta3: iterative deepening by 100 while the standard time allows the next
// iteration, and the root search of one iteration (rated root moves, the remembered best move
// first, every move searched with the node search, the best stored in the player's table).
#include "core/no_more_memory.h"
#include "core/no_more_time.h"
#include "game/move_stack.h"
#include "move_generation/all_moves.h"
#include "rating/rated_move.h"
#include "record/csa.h"
#include "search/alpha_beta3.h"
#include "search/count_recorder.h"
#include "search/simple_hash_record.h"
#include "search/simple_hash_table.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <iostream>

namespace zuk::search {
namespace {

using alpha_beta3::better;
using alpha_beta3::favour;

constexpr int ITERATION_STEP = 100;

double secondsSince(std::int64_t start) { return static_cast<double>(searchClockNow() - start) / 1000.0; }

// "  <move> <value> <pv length>  <the rest of the line>", one line.
void logRootMove(Move move, int value, const FixedVector<Move, AlphaBeta3::MAX_PLY>& pv) {
  std::cerr << "  " << record::csa::moveToStr(move) << " " << std::setw(6) << value << " " << std::setw(3) << pv.size()
            << "  ";
  for (std::size_t i = 1; i < pv.size(); ++i) std::cerr << record::csa::moveToStr(pv[i]);
  std::cerr << "\n";
}

}  // namespace

void AlphaBeta3::setUpRootRecord(int limit) {
  refreshGains();
  ply_ = 0;
  NodeRecord& root = stack_[0];
  root.move = Move::makePass(alt(state_.turn()));
  root.key = hash::HashKey::fromState(state_);
  root.limit = limit;
  root.extension = 0;
  root.eval = eval::ml::OpenMidEndingEval(state_);
  root.inCheck =
      state_.turn() == BLACK ? alpha_beta3::kingAttacked<BLACK>(state_) : alpha_beta3::kingAttacked<WHITE>(state_);
  root.moveIndex = 0;
  root.pv.clear();
  root.moves.clear();
  root.phase = 0;
  root.listIndex = 0;
}

// The best move and its lower bound, for the side to move, at this limit.
void AlphaBeta3::storeRootResult(int limit, Move best, int value) {
  SimpleHashRecord* record = table_->allocate(stack_[0].key, limit);
  if (record == nullptr || limit < record->lower_limit) return;
  record->best_move = rating::MoveLogProb(best, MOVE_COST);
  record->setLowerBound(state_.turn(), limit, value);
}

template <Player P>
Move AlphaBeta3::searchRootMoves(int limit) {
  recorder_->resetNodeCount();
  NodeRecord& root = stack_[0];
  {
    rating::RatedMoveVector rated;
    rateAllMoves(rated);
    // A pawn drop that mates loses the game: it is never a root move.
    for (const rating::RatedMove& r : rated) {
      const Move m = r.move();
      if (m.isDrop() && m.ptype() == PAWN && move_generation::isPawnDropMate<P>(state_, m.to())) continue;
      root.moves.pushBack(m);
    }
  }
  int best = favour<P>(-MATE_VALUE);
  root.alpha = favour<P>(-FULL_WINDOW);
  root.beta = favour<P>(FULL_WINDOW);
  root.nodeType = 0;
  const auto found = shared_->bestMoveMemory.find(root.key);
  if (found != shared_->bestMoveMemory.end()) {
    ++shared_->bestMoveHits;
    const Move remembered = found->second.move;
    Move* place = std::find(root.moves.begin(), root.moves.end(), remembered);
    if (remembered.to() != Position::STAND() && place != root.moves.end()) std::swap(*place, root.moves[0]);
  } else {
    ++shared_->bestMoveMisses;
  }
  Move bestMove = MOVE_INVALID;
  for (int i = 0; i < static_cast<int>(root.moves.size()); ++i) {
    const Move m = root.moves[i];
    if (bestMove != MOVE_INVALID) root.nodeType = -1;
    root.moveIndex = i;
    const int value = searchMove<P>(m, MOVE_COST);
    if (!better<P>(value, best)) continue;
    bestMove = m;
    root.updatePV(m, stack_[1]);
    if (limit != 0 && table_->verboseLevel() != 0) logRootMove(m, value, root.pv);
    root.alpha = value + favour<P>(1);
    storeRootResult(limit, m, value);
    best = value;
  }
  shared_->bestMoveMemory[root.key] = BestMoveEntry{bestMove, best, limit, EXACT};
  return bestMove;
}

Move AlphaBeta3::searchRootUnlocked(int limit) {
  setUpRootRecord(limit);
  return state_.turn() == BLACK ? searchRootMoves<BLACK>(limit) : searchRootMoves<WHITE>(limit);
}

Move AlphaBeta3::searchRoot(int limit) {
  std::lock_guard<std::mutex> guard(shared_->searchMutex);
  try {
    return searchRootUnlocked(limit);
  } catch (...) {
    restoreRoot();
    throw;
  }
}

// A search that stopped by an exception left its moves made: start again from a copy.
void AlphaBeta3::restoreRoot() {
  state_ = rootState_;
  ply_ = 0;
}

// Whether the next iteration, expected to take coefficient times as long as the search so far
// up to the start of this one, would end past the standard time.
bool AlphaBeta3::nextIterationWouldOverrun(double iterationStart, std::int64_t start) {
  const SearchTimerCommon& c = *common;
  const std::int64_t standard = c.standardTime.load(std::memory_order_acquire);
  const double coefficient = c.nextIterationCoefficient.load(std::memory_order_relaxed);
  if (standard == SearchTimerCommon::NOT_SET) return false;
  const double remaining = static_cast<double>(standard) / 1000.0 - secondsSince(start);
  if (!(coefficient * iterationStart > remaining)) return false;
  if (table_->verboseLevel() > 1) std::cerr << "expected timeover\n";
  return true;
}

Move AlphaBeta3::iterativeDeepening(int maxLimit, std::int64_t standardMilliseconds, std::int64_t maxMilliseconds) {
  std::lock_guard<std::mutex> searchGuard(shared_->searchMutex);
  common->startSearch();
  common->setTimeLimits(standardMilliseconds, maxMilliseconds);
  shared_->resetForSearch();
  const std::int64_t start = common->searchStartTime();
  const int verbose = table_->verboseLevel();
  const Shared& s = *shared_;
  Move best = MOVE_INVALID;
  double iterationStart = 0.0;
  try {
    for (int limit = 0; limit <= maxLimit; limit += ITERATION_STEP) {
      const double elapsed = secondsSince(start);
      const double previousDuration = elapsed - iterationStart;
      iterationStart = elapsed;
      if (verbose > 1)
        std::cerr << limit << " sec " << previousDuration << " " << elapsed << " mpn " << s.movesPerNodeMean.average()
                  << " " << s.cutMoveIndexMean.average() << " " << s.improvingMoveIndexMean.average() << "\n";
      firstIteration_ = limit == 0;
      best = searchRootUnlocked(limit);
      firstIteration_ = false;
      // A stop requested after the iteration's last evaluation ends the search here rather than
      // in the next iteration.
      if (common->stopFlag.load(std::memory_order_acquire)) break;
      if (nextIterationWouldOverrun(iterationStart, start)) break;
    }
  } catch (const NoMoreMemory&) {
    if (verbose > 1) std::cerr << "memory full\n";
    firstIteration_ = false;
    restoreRoot();
  } catch (const misc::NoMoreTime&) {
    if (verbose > 1) std::cerr << "timeover\n";
    restoreRoot();
  } catch (...) {
    firstIteration_ = false;
    restoreRoot();
    throw;
  }
  if (verbose > 1) reportIterations(best, secondsSince(start), iterationStart);
  return best;
}

Move AlphaBeta3::iterativeDeepening(int maxLimit, int, int, std::uint64_t,
                                    const std::pair<std::int64_t, std::int64_t>& timeLimits,
                                    game_playing::MoveWithComment&) {
  return iterativeDeepening(maxLimit, timeLimits.first, timeLimits.second);
}

// The closing lines: timing, the best-move memory, the node counts and the share of nodes by ply.
void AlphaBeta3::reportIterations(Move best, double elapsed, double iterationStart) const {
  const Shared& s = *shared_;
  std::cerr << "finish"
            << " sec " << elapsed - iterationStart << " " << elapsed << " mpn " << s.movesPerNodeMean.average() << " "
            << s.cutMoveIndexMean.average() << " " << s.improvingMoveIndexMean.average() << "\n";
  std::cerr << "table " << s.bestMoveMemory.size() << " " << s.bestMoveHits << " " << s.bestMoveMisses << "\n";
  recorder_->report(best, elapsed, true);
  const int q = s.maxNodePly / 4;
  for (int i = 0; i <= q; ++i) {
    for (int column = 0; column < 4; ++column) {
      const int index = i + column * q;
      const double share = s.plyNodeTotal == 0 ? 0.0 : 100.0 * s.plyNodeCounts[index] / s.plyNodeTotal;
      char cell[32];
      std::snprintf(cell, sizeof cell, "   depth %2d %5.2f%%", index, share);
      std::cerr << cell;
    }
    std::cerr << "\n";
  }
}

}  // namespace zuk::search

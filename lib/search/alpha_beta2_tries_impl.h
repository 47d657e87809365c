/*
 * Sizes and runs the mate searches that AlphaBeta2Tree asks for at a node, and hands the horizon
 * to the quiescence search. tryPass makes a pass for P and asks the checkmate searcher whether the
 * opponent then wins, storing a found threat in the record's threatmate entry. tryCheckmate and
 * tryCheckmateAfterMoves turn the root limit, current limit, depth, threat statuses and node
 * counts into a budget, pass it through grantBudget against the record's read counter, and end in
 * askCheckmate. Every budget is halved below the table's record limit. quiesce builds a
 * QuiescenceSearch on the tree's table and adds its nodes to the tree's counts.
 */
#ifndef ZUK_SEARCH_ALPHA_BETA2_TRIES_IMPL_H
#define ZUK_SEARCH_ALPHA_BETA2_TRIES_IMPL_H

// The mate tries of AlphaBeta2Tree and its hand-off to the quiescence search; included only by
// alpha_beta2_tree_impl.h.

#include "checkmate/dual_dfpn.h"
#include "checkmate/path_encoding.h"
#include "core/assert.h"
#include "rating/piece_reach.h"
#include "search/alpha_beta2_tree.h"
#include "search/quiescence_search.h"
#include "search/simple_hash_record.h"
#include "search/simple_hash_table.h"
#include "search/threatened_pieces.h"
#include "state/apply_move.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace zuk::search {

namespace alpha_beta2_detail {

// The checkmate budget of a node searched at the given limit; limits past the table take its
// last entry.
inline int checkmateBudgetAtLimit(int limit) {
  static constexpr int budgets[32] = {0,    0,     0,     0,     70,    80,    90,    100,    150,    200,    250,
                                      300,  300,   300,   300,   300,   300,   1600,  2400,   3200,   4800,   6400,
                                      9600, 12800, 19200, 25600, 38400, 51200, 76800, 102400, 409600, 1920000};
  // Example: limit 1000 gives (1000 - 200) / 128 = 6, so budgets[6] = 90; any limit up to 327
  // gives index 0 and budget 0.
  const int index = std::max(limit - 200, 0) / 128;
  return budgets[std::min(index, 31)];
}
// Used for the first ply when the root limit is at least 700.
inline constexpr int FIRST_PLY_CHECKMATE_BUDGET = 51200;

// Negative budgets become 0 and anything past INT32_MAX is capped.
inline int clampToInt(std::int64_t v) {
  return static_cast<int>(std::clamp<std::int64_t>(v, 0, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace alpha_beta2_detail

template <class Eval>
bool AlphaBeta2Tree<Eval>::belowRecordLimit() const {
  // False without a table; true only when the current limit is below the table's minimum record
  // limit.
  return table != nullptr && curLimit < table->minimumRecordLimit();
}

template <class Eval>
int AlphaBeta2Tree<Eval>::passBudget(bool fullWindow) const {
  // Example: depth 2 gives 4500 - 2000 = 2500; depth 5 would give -500 and takes the floor of 100.
  // Each of the three halvings below applies independently.
  int budget = std::max(4500 - 1000 * curDepth(), 100);
  if (!fullWindow) budget /= 2;
  if (rootLimit < 800) budget /= 2;
  if (belowRecordLimit()) budget /= 2;
  return budget;
}

// Whether the opponent's last move may bear on P's king: at the first ply any capture, bishop or
// rook move, or a move near the king; deeper, a piece that reaches the king's neighbourhood
// directly or along a free line.
template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::passRelevant(Move last) const {
  const Piece king = state.kingPiece(P);
  // With no king of P on the board the pass test never runs.
  if (!king.isOnBoard()) return false;
  const Position to = last.to();
  if (curDepth() == 1) {
    const Ptype kind = unpromote(last.ptype());
    // Manhattan distance between the move's destination and P's king. Example: king at (5,9) and
    // destination (5,3) gives 6, so the move counts.
    const int distance = std::abs(to.x() - king.square().x()) + std::abs(to.y() - king.square().y());
    return last.isCapture() || kind == BISHOP || kind == ROOK || distance <= 7;
  }
  return rating::coversKingBlock(state, last.ptypeO(), to, king.square());
}

template <class Eval>
template <Player P>
void AlphaBeta2Tree<Eval>::tryPass(SimpleHashRecord& record, bool fullWindow) {
  // No pass try when P is in check, or when P's threatmate status is already THREATMATE.
  if (record.qrecord.in_check != 0 || record.qrecord.threatmate.statusOf(P) == THREATMATE) return;
  const Move last = path.lastMove();
  if (!last.isNormal() || !passRelevant<P>(last)) return;
  const int budget = passBudget(fullWindow);
  // Below the record limit the full budget is used without going through the record's read
  // counter.
  const int granted =
      belowRecordLimit() ? budget : alpha_beta2_detail::grantBudget(record.qrecord.threatmate_read, budget);
  hash::HashKey key = currentKey();
  // After the pass the opponent is to move, so the key's turn is flipped to match the passed
  // position.
  key.flipTurn();
  Move threat = MOVE_INVALID;
  bool mates = false;
  // The pass is made only for the duration of the callback and then unmade. Inside it, the
  // searcher asks whether alt(P) wins, and threat receives its winning move.
  state::makeUnmakeMove<P>(state, Move::makePass(P), [&](Position) {
    mates = checkmateSearcher->isWinningState<alt(P)>(granted, state, key, checkmate::PathEncoding(alt(P)), threat,
                                                      Move::makePass(P));
  });
  // Only searches above 100 nodes update the checkmate count and poll for a stop.
  if (granted > 100) {
    updateCheckmateCount();
    testStop();
  }
  if (!mates) return;
  // Marks P as threatened with mate and keeps the threatening move under P's index.
  record.qrecord.threatmate.setStatus(P, THREATMATE);
  record.qrecord.threatmate.threatmate_move[playerToIndex(P)] = threat;
}

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::checkmateBudget(const SimpleHashRecord& record) const {
  using namespace alpha_beta2_detail;
  const int ply = curDepth();
  int budget = 1;
  // Below root limit 500 the budget stays 1, which the halving below turns into 0.
  if (rootLimit >= 500) {
    if (rootLimit >= 700 && ply <= 3)
      budget = ply <= 1 ? FIRST_PLY_CHECKMATE_BUDGET : ply == 2 ? 1000 : 200;
    else if (rootLimit - curLimit <= 500 || ply <= 5)
      budget = checkmateBudgetAtLimit(curLimit);
    const SimpleHashRecord* parent = parentRecord();
    if (record.qrecord.threatmate.statusOf(alt(P)) == MAY_HAVE_CHECKMATE ||
        (parent && isThreatened(parent->qrecord.threatmate.statusOf(alt(P)))))
      budget += std::max(budget, 100);
    if (rootLimit < 800) budget /= 2;
  }
  if (belowRecordLimit()) budget /= 2;
  return budget;
}

template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::tryCheckmate(SimpleHashRecord& record, Move& best) {
  int budget = checkmateBudget<P>(record);
  if (!belowRecordLimit()) {
    budget = alpha_beta2_detail::grantBudget(record.qrecord.checkmate_read, budget);
    // A zero grant returns without asking the searcher. Below the record limit the budget is used
    // as computed.
    if (budget == 0) return false;
  }
  return askCheckmate<P>(budget, best);
}

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::checkmateAfterMovesBudget(const SimpleHashRecord& record, std::uint64_t nodes,
                                                    int best) const {
  using namespace alpha_beta2_detail;
  using Values = typename ThreatValueSource<Eval>::type;
  std::int64_t budget = 1;
  if (isThreatened(record.qrecord.threatmate.statusOf(P))) {
    // losing holds when best is worse for P than the capture value of P's king. Example: with 8000
    // nodes, losing gives 4100 and otherwise 1100.
    const bool losing = isBetter(P, Values::captureValue(newPtypeO(P, KING)), best);
    budget = static_cast<std::int64_t>(losing ? nodes / 2 : nodes / 8) + 100;
  } else if (record.qrecord.threatmate.statusOf(alt(P)) == MAY_HAVE_CHECKMATE) {
    int checks = 0;
    // Walks back two plies at a time, to nodes with the same side to move, counting the
    // consecutive ancestors whose opponent status is CHECK_AFTER_THREATMATE. It stops at the first
    // null or other one. Example: two such ancestors give 100 + 640 = 740.
    for (int back = 2; back < static_cast<int>(recordStack.size()); back += 2) {
      const SimpleHashRecord* ancestor = recordStack[recordStack.size() - 1 - static_cast<std::size_t>(back)];
      if (!ancestor || ancestor->qrecord.threatmate.statusOf(alt(P)) != CHECK_AFTER_THREATMATE) break;
      ++checks;
    }
    budget = 100 + 320 * checks;
  }
  const SimpleHashRecord* parent = parentRecord();
  // At depth 1, under a parent in check or threatened, the budget rises to at least half the
  // parent's node count plus the parent's checkmate reads.
  if (curDepth() == 1 && parent &&
      (parent->qrecord.in_check != 0 || isThreatened(parent->qrecord.threatmate.statusOf(alt(P)))))
    budget = std::max<std::int64_t>(budget,
                                    parent->node_count / 2 + static_cast<std::int64_t>(parent->qrecord.checkmate_read));
  // Only budgets above 100 are capped by the nodes left before the hard limit.
  if (budget > 100) budget = std::min<std::int64_t>(budget, nodesBeforeHardLimit());
  return clampToInt(budget);
}

// The nodes the measured rate allows until the hard time limit; no cap without one.
template <class Eval>
std::int64_t AlphaBeta2Tree<Eval>::nodesBeforeHardLimit() const {
  const std::int64_t start = common->startTime.load(std::memory_order_acquire);
  const std::int64_t hard = common->maxTime.load(std::memory_order_acquire);
  const double rate = common->nodesPerSecond;
  if (hard == SearchTimerCommon::NOT_SET) return std::numeric_limits<std::int64_t>::max();
  // Times are milliseconds. Example: 2000 ms left at 50000 nodes per second allows 100000 nodes.
  const double nodes = static_cast<double>(start + hard - searchClockNow()) / 1000.0 * rate;
  // A passed deadline, a zero rate or NaN gives 0.
  if (!(nodes > 0)) return 0;
  return nodes >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int64_t>(nodes);
}

template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::tryCheckmateAfterMoves(SimpleHashRecord& record, Move& best, std::uint64_t nodes,
                                                  int bestValue) {
  const int budget = alpha_beta2_detail::grantBudget(record.qrecord.checkmate_read,
                                                     checkmateAfterMovesBudget<P>(record, nodes, bestValue));
  return askCheckmate<P>(budget, best);
}

template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::askCheckmate(int budget, Move& best) {
  const bool mates = checkmateSearcher->isWinningState<P>(budget, state, currentKey(), pathKey, best, path.lastMove());
  // Only searches above 100 nodes are counted.
  if (budget > 100) updateCheckmateCount();
  return mates;
}

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::quiesce(int alpha, int beta) {
  testStop();
  // The variation at this depth is cleared before the leaf search can fill it.
  pv[static_cast<std::size_t>(curDepth())].clear();
  Move last = path.lastMove();
  if (last.intValue() >= 1 && last.intValue() <= 512) last = Move::makePass(alt(P));
  // The test hook replaces the whole leaf search, table requirement included.
  if (leafSearchForTesting) return leafSearchForTesting(*this, P, alpha, beta);
  ZUK_ASSERT(table != nullptr);
  QuiescenceSearch<Eval> searcher(*this, *table);
  searcher.setDepthLimit(QUIESCENCE_DEPTH);
  // The tree's own poll, from within the quiescence search too: its nodes go uncounted until it
  // returns, so only a stop request or the timer's flag make the poll test, and throw.
  searcher.setStopPoll([](void* tree) { static_cast<AlphaBeta2Tree*>(tree)->testStop(); }, this);
  // The quiescence search takes its window in the side to move's orientation.
  const int value = P == BLACK ? searcher.template searchNode<P>(alpha, beta, eval, last, 0, 0)
                               : searcher.template searchNode<P>(beta, alpha, eval, last, 0, 0);
  // The leaf search's nodes are added to the tree and the recorder only after it returns; an
  // exception from the stop poll skips this.
  const auto nodes = static_cast<std::uint64_t>(searcher.nodeCount());
  nodeCount += nodes;
  recorder.quiescenceNodeCount += nodes;
  return value;
}

}  // namespace zuk::search

#endif

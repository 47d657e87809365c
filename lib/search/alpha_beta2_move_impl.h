#ifndef ZUK_SEARCH_ALPHA_BETA2_MOVE_IMPL_H
#define ZUK_SEARCH_ALPHA_BETA2_MOVE_IMPL_H

// The search of one move of AlphaBeta2Tree; included only by alpha_beta2_tree_impl.h.

#include "move_generation/all_moves.h"
#include "search/alpha_beta2_tree.h"
#include "search/position_difference.h"
#include "search/simple_hash_record.h"
#include "search/simple_hash_table.h"
#include "state/apply_move.h"

#include <algorithm>
#include <optional>

namespace zuk::search {

// What the move-application template calls once the move is made: the new position's key goes
// onto the repetition counter, then the child is searched.
template <class Eval>
struct AlphaBeta2TreeSearchCallback {
  AlphaBeta2Tree<Eval>& tree;
  const hash::HashKey& key;
  rating::MoveLogProb move;
  int alpha;
  int beta;
  bool fullWindow;
  int result = 0;

  void operator()(Position) {
    tree.repetitionCounter.push(key, tree.state);
    if (move.move.player() == BLACK)
      result = tree.template searchAfterMove<BLACK>(move, alpha, beta, fullWindow);
    else
      result = tree.template searchAfterMove<WHITE>(move, alpha, beta, fullWindow);
  }
};

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::searchMove(rating::MoveLogProb move, int alpha, int beta, bool fullWindow) {
  testStop();
  pv[static_cast<std::size_t>(curDepth()) + 1].clear();
  const Move m = move.move;
  const hash::HashKey key = currentKey().newHashWithMove(m);
  int value = 0;
  if (m.isPass()) ++passCount[playerToIndex(P)];
  if (valuedWithoutSearch<P>(m, P == BLACK ? alpha : beta, key, value)) {
    if (m.isPass()) --passCount[playerToIndex(P)];
    return value;
  }
  ++recorder.nodeCount;
  const Eval saved = eval;
  pushPath(m);
  AlphaBeta2TreeSearchCallback<Eval> callback{*this, key, move, alpha, beta, fullWindow};
  state::makeUnmakeMove<P>(state, m, callback);
  repetitionCounter.pop();
  popPath();
  eval = saved;
  if (m.isPass()) --passCount[playerToIndex(P)];
  return callback.result;
}

// The rules that value P's move m without searching it; key is the position after m.
template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::valuedWithoutSearch(Move m, int moverBound, const hash::HashKey& key, int& value) {
  const int loss = -alpha_beta2_detail::sign(P) * WIN_VALUE_BLACK;
  value = loss;
  if (!m.isPass()) {
    if (isDominatedByEarlierPosition<P>(state, path, curDepth(), m, moverBound, repetitionCounter.checkCount(alt(P))))
      return true;
    if (m.isDrop() && m.ptype() == PAWN && move_generation::isPawnDropMate<P>(state, m.to())) return true;
  }
  if (passCount[0] <= 0 || passCount[1] <= 0) {
    const int first = repetitionCounter.firstOccurrence(key);
    if (first >= 0) {
      const game_playing::Sennichite verdict = repetitionCounter.perpetualCheckVerdict(first);
      value = verdict.isDraw() ? drawValue : verdict.winner() == BLACK ? WIN_VALUE_BLACK : -WIN_VALUE_BLACK;
      return true;
    }
  }
  if (m.isPass()) return false;
  if (handDecides<P>(key, value)) return true;
  if (!m.isCapture() && countCapturedChecks(curDepth()) == 2 && movesIntoCapture<P>(m)) {
    value = loss;
    return true;
  }
  return false;
}

// The same board 4, 8, ... plies back with another hand: a hand no larger in any kind loses for
// the mover, a hand at least as large in every kind wins. Only BLACK's hand is in the key; WHITE's
// changes the other way on the same board.
template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::handDecides(const hash::HashKey& key, int& value) const {
  const std::vector<hash::HashKey>& keys = repetitionCounter.hashHistory();
  const std::size_t n = keys.size();
  for (std::size_t back = 4; back <= n; back += 4) {
    const hash::HashKey& earlier = keys[n - back];
    if (!earlier.isSameBoard(key)) continue;
    if (earlier.blackStand() == key.blackStand()) return false;
    const PieceStand now = P == BLACK ? key.blackStand() : earlier.blackStand();
    const PieceStand then = P == BLACK ? earlier.blackStand() : key.blackStand();
    if (then.dominates(now)) {
      value = -alpha_beta2_detail::sign(P) * WIN_VALUE_BLACK;
      return true;
    }
    if (now.dominates(then)) {
      value = alpha_beta2_detail::sign(P) * WIN_VALUE_BLACK;
      return true;
    }
  }
  return false;
}

// After two checks whose pieces were taken at once: whether the opponent's attackers on the
// destination outnumber the mover's support there (the moving piece included for a drop).
template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::movesIntoCapture(Move m) const {
  const Position to = m.to();
  int own = (m.isDrop() ? 1 : 0) + state.countEffect(P, to);
  const int opponent = state.hasEffectAt(alt(P), to) ? 1 : 0;
  if (own <= opponent) own += state::countAdditionalEffects(state, to, P);
  return own <= opponent;
}

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::searchAfterMove(rating::MoveLogProb move, int alpha, int beta, bool fullWindow) {
  if (kingAttacked<P>()) return -alpha_beta2_detail::sign(P) * CHECKMATE_VALUE_BLACK;
  eval.update(state, move.move);
  const std::uint64_t entryNodes = nodeCount;
  pv[static_cast<std::size_t>(curDepth())].clear();
  SimpleHashRecord* record = table ? table->allocate(currentKey(), curLimit) : nullptr;
  std::optional<SimpleHashRecord> temporary;
  if (!record) record = &temporary.emplace();
  recordStack.back() = record;
  record->qrecord.in_check = kingAttacked<alt(P)>() ? 1 : 0;
  ++nodeCount;
  bool researched = false;
  const int value = searchChild<P>(*record, move.logProb, alpha, beta, fullWindow, researched);
  extStat.add(researched ? 1 : 0);
  if (!temporary) record->node_count += static_cast<std::uint32_t>(nodeCount - entryNodes);
  return value;
}

// The child at the limit lowered by cost, first by a scout (null window at the mover's bound) or,
// for a principal-variation move, by the full window after internal deepening; a fail-high is
// searched again at a smaller cost as the re-search rules say.
template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::searchChild(SimpleHashRecord& record, int cost, int alpha, int beta, bool fullWindow,
                                      bool& researched) {
  const int moverBound = P == BLACK ? alpha : beta;
  int& childMark = nodeMarks[static_cast<std::size_t>(curDepth())];
  int value;
  if (!fullWindow) {
    if (childMark == 0) childMark = 1;
    value = searchChildAt<P>(record, cost, moverBound, moverBound);
  } else {
    if (!record.best_move.move.isNormal()) deepen<P>(record, cost, alpha, beta);
    value = searchChildAt<P>(record, cost, alpha, beta);
  }
  if (!alpha_beta2_detail::isBetter(P, value, moverBound)) return value;
  const int researchCost = researchCostOf<P>(record, cost, alpha, beta, fullWindow);
  if (researchCost > cost) return value;
  childMark = 0;
  extLimitStat.add(cost - researchCost);
  researched = true;
  return searchChildAt<P>(record, researchCost, alpha, beta);
}

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::searchChildAt(SimpleHashRecord& record, int cost, int alpha, int beta) {
  curLimit -= cost;
  const int value = searchNode<alt(P)>(record, alpha, beta);
  curLimit += cost;
  return value;
}

// Internal deepening of a principal-variation child without a stored move: searched at 199, 399,
// ... below the limit as long as that stays more than 200 below the limit less the cost; a best
// move of the quiescence part stands in when the search stored none.
template <class Eval>
template <Player P>
void AlphaBeta2Tree<Eval>::deepen(SimpleHashRecord& record, int cost, int alpha, int beta) {
  for (int lowering = curLimit - 199; cost + 200 < lowering; lowering -= 200) {
    searchChildAt<P>(record, lowering, alpha, beta);
    const Move quiet = record.qrecord.best_moves[0];
    if (record.best_move.logProb <= 0 && quiet.isNormal())
      record.best_move = rating::MoveLogProb(quiet, STORED_MOVE_COST);
  }
}

// The cost of the re-search of a move that failed high; above cost: none.
template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::researchCostOf(const SimpleHashRecord& record, int cost, int alpha, int beta,
                                         bool fullWindow) const {
  if (alpha == beta) {
    if (cost <= 100) return cost + 1;
    const ThreatmateState threat = record.qrecord.threatmate.statusOf(P);
    if (threat == CHECK_AFTER_THREATMATE || threat == MAY_HAVE_CHECKMATE) return 100;
    const SimpleHashRecord* parent = parentRecord();
    const bool checkOrAnswer = (parent && parent->qrecord.in_check != 0) || kingAttacked<alt(P)>();
    return cost > 150 && checkOrAnswer ? 150 : cost + 1;
  }
  if (!fullWindow || cost > 100) return std::min(cost, 100);
  return cost + 1;
}

}  // namespace zuk::search

#endif

#ifndef ZUK_SEARCH_ALPHA_BETA2_NODE_IMPL_H
#define ZUK_SEARCH_ALPHA_BETA2_NODE_IMPL_H

// The node search of AlphaBeta2Tree; included only by alpha_beta2_tree_impl.h.

#include "checkmate/dual_dfpn.h"
#include "checkmate/fixed_depth_searcher.h"
#include "search/alpha_beta2_tree.h"
#include "search/simple_hash_record.h"
#include "state/position_classifiers.h"

#include <algorithm>

namespace zuk::search {

namespace alpha_beta2_detail {

// Base of the values of a declared win and of a position where every move is mated.
inline constexpr int DECLARED_RESULT_BASE = 187500000;
inline constexpr int DECLARED_RESULT_PLY_STEP = 4096;
inline constexpr int FULL_WINDOW_BOUND = 249999997;

// The value of a declared win (sign +1) or of a node mated on every move (-1) for p at ply: the
// earlier, the larger.
inline int declaredResult(Player p, int evalValue, int ply, int direction) {
  return evalValue + direction * sign(p) * (DECLARED_RESULT_BASE + DECLARED_RESULT_PLY_STEP * std::max(16 - ply, 1));
}

}  // namespace alpha_beta2_detail

// Where the move loop of a node stands: the bound the next move must pass (cur), the best value
// with its move and cost, the moves tried, the raises of cur and the move number of the last.
struct AlphaBeta2NodeProgress {
  int cur;
  int best;
  Move bestMove = MOVE_INVALID;
  int bestCost = 0;
  int tried = 1;
  int raises = 0;
  int lastRaise = 0;
};

template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::kingAttacked() const {
  const Piece king = state.kingPiece(P);
  return king.isOnBoard() && state.hasEffectAt(alt(P), king.square());
}

// A null window narrows to what the record's bounds at this limit allow, or is answered by them;
// a full window takes only proven values.
template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::tableAnswers(const SimpleHashRecord& record, int& alpha, int& beta, int& value) const {
  using namespace alpha_beta2_detail;
  constexpr int s = sign(P);
  if (alpha != beta) {
    value = record.lower_bound;
    if (record.lower_limit > LIMIT_FOR_EVERY_DEPTH && isBetter(P, value, s * FULL_WINDOW_BOUND)) return true;
    value = record.upper_bound;
    return record.upper_limit > LIMIT_FOR_EVERY_DEPTH && isBetter(P, -s * FULL_WINDOW_BOUND, value);
  }
  int& own = P == BLACK ? alpha : beta;
  int& opponent = P == BLACK ? beta : alpha;
  if (record.lower_limit >= curLimit && !isBetter(P, own, record.lower_bound)) {
    value = record.lower_bound;
    if (isBetter(P, value, own)) return true;
    own = value + s;
  }
  if (record.upper_limit >= curLimit && !isBetter(P, record.upper_bound, opponent)) {
    value = record.upper_bound;
    if (isBetter(P, own, value)) return true;
    opponent = value - s;
  }
  return false;
}

// The mate tests before the moves: a two-ply search once per record, then the proof-number search
// with what a threat against the parent's side to move grants. A mate is stored as proven.
template <class Eval>
template <Player P>
bool AlphaBeta2Tree<Eval>::provesMateEarly(SimpleHashRecord& record) {
  Move best = MOVE_INVALID;
  if (record.qrecord.in_check == 0 && record.qrecord.checkmate_read <= 0) {
    record.qrecord.checkmate_read = 1;
    checkmate::FixedDepthSearcher searcher(state);
    PieceStand unused;
    if (searcher.attack<P>(2, best, unused).isProven()) {
      record.setAbsoluteValue(best, alpha_beta2_detail::sign(P) * CHECKMATE_VALUE_BLACK);
      return true;
    }
  }
  int budget = 0;
  const SimpleHashRecord* parent = parentRecord();
  if (parent && alpha_beta2_detail::isThreatened(parent->qrecord.threatmate.statusOf(alt(P)))) {
    const int want = std::max(parent->qrecord.threatmate_read / 8, 100);
    budget = alpha_beta2_detail::grantBudget(record.qrecord.checkmate_read, want);
  }
  best = MOVE_INVALID;
  const bool mates = checkmateSearcher->isWinningState<P>(budget, state, currentKey(), pathKey, best, path.lastMove());
  updateCheckmateCount();
  if (mates) record.setAbsoluteValue(best, alpha_beta2_detail::sign(P) * CHECKMATE_VALUE_BLACK);
  return mates;
}

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::searchNode(SimpleHashRecord& record, int alpha, int beta) {
  using namespace alpha_beta2_detail;
  const std::uint64_t entryNodes = nodeCount;
  const int ply = curDepth();
  pickerStage[static_cast<std::size_t>(ply)] = PICK_TABLE_MOVE;
  const bool fullWindow = alpha != beta;
  int value = 0;
  if (tableAnswers<P>(record, alpha, beta, value)) return value;
  if (provesMateEarly<P>(record)) return sign(P) * CHECKMATE_VALUE_BLACK;
  tryPass<P>(record, fullWindow);
  if (const SimpleHashRecord* parent = parentRecord())
    record.qrecord.threatmate.inherit(parent->qrecord.threatmate, P, kingAttacked<P>());
  // The per-ply arrays end at MAX_PLY: a node there has no child.
  if (ply >= MAX_PLY) return handOff<P>(record, alpha, beta, alpha, beta);
  const rating::MoveLogProb first = pickNextMove<P>();
  if (first.logProb <= 0 || first.logProb > curLimit) return handOff<P>(record, alpha, beta, alpha, beta);
  return searchMoves<P>(record, alpha, beta, fullWindow, first, entryNodes);
}

// The first move, the mate try after it, and the other moves; then the node's result.
template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::searchMoves(SimpleHashRecord& record, int alpha, int beta, bool fullWindow,
                                      rating::MoveLogProb first, std::uint64_t entryNodes) {
  using namespace alpha_beta2_detail;
  constexpr int s = sign(P);
  const int ply = curDepth();
  const int own = P == BLACK ? alpha : beta;
  const int opponent = P == BLACK ? beta : alpha;
  AlphaBeta2NodeProgress progress{own, -s * CHECKMATE_VALUE_BLACK};
  const int firstValue = searchMove<P>(first, alpha, beta, fullWindow);
  if (isBetter(P, firstValue, -s * CHECKMATE_VALUE_BLACK)) {
    progress.best = firstValue;
    progress.bestMove = first.move;
    progress.bestCost = first.logProb;
    if (isBetter(P, firstValue, own)) {
      progress.cur = firstValue + s;
      if (isBetter(P, firstValue, opponent)) return cutOff<P>(record, alpha, beta, progress, first.move);
      progress.raises = progress.lastRaise = 1;
      if (fullWindow) makePV(pv[static_cast<std::size_t>(ply)], first.move, pv[static_cast<std::size_t>(ply) + 1]);
    }
  }
  testStop();
  Move mate = MOVE_INVALID;
  if (fullWindow && tryCheckmate<P>(record, mate)) return storeMate<P>(record, mate);
  for (;;) {
    const rating::MoveLogProb next = pickNextMove<P>();
    if (next.logProb <= 0) break;
    ++progress.tried;
    const bool pvMove = fullWindow && progress.bestCost <= 0;
    const int v =
        P == BLACK ? searchMove<P>(next, progress.cur, beta, pvMove) : searchMove<P>(next, alpha, progress.cur, pvMove);
    if (!isBetter(P, v, progress.best)) continue;
    progress.best = v;
    progress.bestMove = next.move;
    progress.bestCost = next.logProb;
    if (!isBetter(P, v, progress.cur)) continue;
    progress.cur = v + s;
    ++progress.raises;
    if (isBetter(P, v, opponent)) return cutOff<P>(record, alpha, beta, progress, next.move);
    if (fullWindow) makePV(pv[static_cast<std::size_t>(ply)], next.move, pv[static_cast<std::size_t>(ply) + 1]);
    progress.lastRaise = progress.tried;
  }
  return finishNode<P>(record, alpha, beta, progress, entryNodes);
}

// A move of the remaining-moves stage that cuts becomes a killer of the ply and of the last move.
template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::cutOff(SimpleHashRecord& record, int alpha, int beta, const AlphaBeta2NodeProgress& progress,
                                 Move move) {
  cutStat.add(progress.tried);
  if (pickerStage[static_cast<std::size_t>(curDepth())] > PICK_PASS && !move.isPass()) storeKillerMove(move);
  return storeBounds<P>(record, alpha, beta, progress);
}

// The end of a move loop without a cut: the quiescence search when one quiet move was all, a
// declared win, the mate try after the moves, a mated node, or the bounds found.
template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::finishNode(SimpleHashRecord& record, int alpha, int beta,
                                     const AlphaBeta2NodeProgress& progress, std::uint64_t entryNodes) {
  using namespace alpha_beta2_detail;
  constexpr int s = sign(P);
  const int ply = curDepth();
  if (progress.tried == 1 && record.qrecord.in_check == 0 && !isThreatened(record.qrecord.threatmate.statusOf(P))) {
    if (P == BLACK) return handOff<P>(record, progress.cur, beta, alpha, beta);
    return handOff<P>(record, alpha, progress.cur, alpha, beta);
  }
  mpnStat.add(progress.tried);
  if (progress.raises > 0) {
    alphaStat.add(progress.raises);
    lastStat.add(progress.lastRaise);
  }
  if (ply % 2 == 0 && state::canDeclareWin<P>(state)) {
    const int v = declaredResult(P, eval.value(), ply, 1);
    record.setAbsoluteValue(MOVE_INVALID, v);
    return v;
  }
  Move mate = MOVE_INVALID;
  if (tryCheckmateAfterMoves<P>(record, mate, nodeCount - entryNodes, progress.best)) return storeMate<P>(record, mate);
  if (!isBetter(P, progress.best, -s * CHECKMATE_VALUE_BLACK)) {
    const int v = declaredResult(P, eval.value(), ply, -1);
    setBothBounds(record, v);
    record.best_move = rating::MoveLogProb(progress.bestMove, progress.bestCost);
    return v;
  }
  return storeBounds<P>(record, alpha, beta, progress);
}

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::storeMate(SimpleHashRecord& record, Move mate) {
  const int v = alpha_beta2_detail::sign(P) * CHECKMATE_VALUE_BLACK;
  record.setAbsoluteValue(mate, v);
  return v;
}

template <class Eval>
void AlphaBeta2Tree<Eval>::setBothBounds(SimpleHashRecord& record, int value) const {
  record.lower_bound = record.upper_bound = value;
  record.lower_limit = record.upper_limit = static_cast<std::int16_t>(curLimit);
}

template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::storeBounds(SimpleHashRecord& record, int alpha, int beta,
                                      const AlphaBeta2NodeProgress& progress) {
  using alpha_beta2_detail::isBetter;
  const int own = P == BLACK ? alpha : beta;
  const int opponent = P == BLACK ? beta : alpha;
  if (isBetter(P, progress.cur, own) && curLimit >= record.lower_limit) {
    record.best_move = rating::MoveLogProb(progress.bestMove, STORED_MOVE_COST);
    record.setLowerBound(P, curLimit, progress.best);
  }
  if (isBetter(P, opponent, progress.best) && curLimit >= record.upper_limit) {
    if (record.best_move.logProb <= 0) record.best_move = rating::MoveLogProb(progress.bestMove, STORED_MOVE_COST);
    record.setUpperBound(P, curLimit, progress.best);
  }
  return progress.best;
}

// The quiescence search with the window (qAlpha, qBeta); its value is stored against the node's
// own window (alpha, beta).
template <class Eval>
template <Player P>
int AlphaBeta2Tree<Eval>::handOff(SimpleHashRecord& record, int qAlpha, int qBeta, int alpha, int beta) {
  const int v = quiesce<P>(qAlpha, qBeta);
  // The quiescence search may have put a record of its own in this node's slot.
  recordStack.back() = &record;
  if (alpha < v && v < beta) {
    setBothBounds(record, v);
    record.best_move = rating::MoveLogProb(MOVE_INVALID, 0);
  } else if (P == BLACK ? v >= beta : v <= alpha) {
    record.setLowerBound(P, curLimit, v);
  } else {
    record.setUpperBound(P, curLimit, v);
  }
  return v;
}

}  // namespace zuk::search

#endif

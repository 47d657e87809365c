// The node search of AlphaBeta3: one move searched from a node (extensions, null-move, late-move
// and scout reductions with their re-searches, internal deepening), and the node itself (the
// best-move memory, mate distance, the remembered move, a mate in one, the staged moves with
// futility pruning near the horizon, killers).
#include "checkmate/immediate_checkmate.h"
#include "core/ptype_table.h"
#include "eval/see.h"
#include "search/alpha_beta3.h"
#include "search/count_recorder.h"
#include "state/apply_move.h"

#include <algorithm>

namespace zuk::search {
namespace {

using alpha_beta3::better;
using alpha_beta3::favour;

constexpr int CHECK_EXTENSION = 100;
constexpr int RECAPTURE_EXTENSION = 50;
constexpr int NULL_WINDOW_RECAPTURE_EXTENSION = 25;
constexpr int NULL_MOVE_REDUCTION = 100;
constexpr int DEEP_NULL_MOVE_REDUCTION = 200;
constexpr int DEEP_NULL_MOVE_LIMIT = 500;
constexpr int REDUCTION_STEP = 75;
constexpr int SCOUT_REDUCTION_STEP = 50;
constexpr int MAX_REDUCTION = 400;
constexpr int SCOUT_REDUCTION_LIMIT = 300;
constexpr int SCOUT_MIN_LIMIT = 200;
constexpr int RESEARCH_LIMIT = 400;
constexpr int DEEPENING_STEP = 200;
constexpr int SHALLOW_LIMIT = 100;
constexpr int MIDDLE_LIMIT = 200;
constexpr int SHALLOW_MARGIN = 2048;
constexpr int MIDDLE_MARGIN = 4096;

// The piece of the move, as it stands after it, attacks the king's square directly: by a step,
// or along a line that is empty on the board as it is (discovered checks do not count).
bool checksDirectly(const state::NumEffectState& state, Move move, Position king) {
  const EffectContent effect = PtypeTable::effect(move.ptypeO(), move.to(), king);
  if (effect.hasUnblockableEffect()) return true;
  if (!effect.hasBlockableEffect()) return false;
  const Offset step = effect.offset();
  for (Position square = move.to() + step; square != king; square += step)
    if (!state.boardWord(square).isEmptyCell()) return false;
  return true;
}

}  // namespace

template <Player P>
int AlphaBeta3::searchMove(Move move, int cost) {
  const NodeRecord& parent = stack_[ply_];
  NodeRecord& child = stack_[++ply_];
  child.move = move;
  child.key = parent.key.newHashWithMove(move);
  child.limit = parent.limit - cost;
  child.alpha = parent.beta;
  child.beta = parent.alpha;
  child.nodeType = -parent.nodeType;
  child.eval = parent.eval;
  child.pv.clear();
  child.extension = 0;
  state::makeUnmakeMove<P>(state_, move, AlphaBeta3SearchCallback<P>{this});
  --ply_;
  return child.value;
}

// Internal deepening: shallower searches of the child first, at limits 200, 400, ... below
// `limit` by more than 100, each with the open window and as a principal node afterwards.
template <Player P>
void AlphaBeta3::deepenInternally(NodeRecord& child, int limit, int alpha) {
  const auto found = shared_->bestMoveMemory.find(child.key);
  if (found != shared_->bestMoveMemory.end()) {
    ++shared_->bestMoveHits;
    if (found->second.move.to() != Position::STAND()) return;
  } else {
    ++shared_->bestMoveMisses;
  }
  for (int k = DEEPENING_STEP; limit > k + 100; k += DEEPENING_STEP) {
    child.limit = k;
    searchNode<alt(P)>();
    child.alpha = alpha;
    child.nodeType = 0;
  }
  child.limit = limit;
}

// The child's searches after P's move: a null window first when there is one (given, or made
// for a child expected to fail high), reduced for late quiet moves; what does not fail low for
// P there is searched again, with the open window after a scout.
template <Player P>
void AlphaBeta3::searchChildWindows(NodeRecord& child, const NodeRecord& parent) {
  constexpr Player O = alt(P);
  const int limit = child.limit;
  const int alpha = child.alpha;
  const int nodeType = child.nodeType;
  const bool scout = nodeType == 1 && child.alpha != child.beta;
  if (scout) child.alpha = child.beta;
  if (child.alpha == child.beta) {
    int reduction = 0;
    if (child.extension == 0 && !child.move.isCapture() && !child.move.isPromotion() && !child.inCheck &&
        !parent.inCheck && (!scout || child.limit >= SCOUT_REDUCTION_LIMIT)) {
      reduction = std::min((scout ? SCOUT_REDUCTION_STEP : REDUCTION_STEP) * (parent.moveIndex / 4), MAX_REDUCTION);
      child.limit -= reduction;
      if (scout && child.limit < SCOUT_MIN_LIMIT) child.limit = SCOUT_MIN_LIMIT;
    }
    searchNode<O>();
    if (better<O>(child.value, child.beta)) return;  // failed low for P
    child.limit = limit;
    child.alpha = alpha;
    child.nodeType = nodeType;
    if (!scout) {
      if (reduction == 0) return;
      child.limit = limit - reduction / 2;
      if (reduction >= 100 || child.limit >= RESEARCH_LIMIT) searchNode<O>();
      return;
    }
    child.nodeType = 0;
  }
  if (child.limit >= MEMORY_LIMIT) deepenInternally<P>(child, limit, alpha);
  searchNode<O>();
}

template <Player P>
void AlphaBeta3::searchAfterMove() {
  NodeRecord& child = stack_[ply_];
  const NodeRecord& parent = stack_[ply_ - 1];
  if (alpha_beta3::kingAttacked<P>(state_)) {
    child.value = favour<P>(-WIN_VALUE);
    return;
  }
  child.inCheck = alpha_beta3::kingAttacked<alt(P)>(state_);
  child.eval.update(state_, child.move);
  if (child.inCheck) {
    child.extension += CHECK_EXTENSION;
    child.limit += CHECK_EXTENSION;
  } else if (ply_ >= 2 && child.move.isNormal() && child.move.to() == parent.move.to()) {
    const int e =
        child.alpha != child.beta || parent.move.isCapture() ? RECAPTURE_EXTENSION : NULL_WINDOW_RECAPTURE_EXTENSION;
    child.extension += e;
    child.limit += e;
  }
  if (child.move.isPass()) {
    const int r = child.limit < DEEP_NULL_MOVE_LIMIT ? -NULL_MOVE_REDUCTION : -DEEP_NULL_MOVE_REDUCTION;
    child.limit += r;
    child.extension = r;
  }
  searchChildWindows<P>(child, parent);
}

// Not worth searching near the horizon: even a margin and what the move captures leave it
// below the best so far. A check answering the opponent's check is searched anyway.
template <Player P>
bool AlphaBeta3::isFutile(const NodeRecord& node, Move move, int best, bool shallow, bool middle) {
  bool futile = false;
  if (shallow && node.phase > 2) {
    const int s = evaluate();
    const int gain = move.isCapture() ? captureGains_[playerToIndex(P)][move.capturePtype()] : 0;
    futile = better<P>(best, s + favour<P>(SHALLOW_MARGIN) + gain);
  } else if (middle && node.phase > 5) {
    const int b = evaluate() + favour<P>(MIDDLE_MARGIN);
    if (move.isCapture() && better<P>(best, b + captureGains_[playerToIndex(P)][move.capturePtype()])) {
      futile = true;
    } else {
      const PieceMask none;
      futile = better<P>(best, b + favour<P>(eval::computeSee(state_, move, none, none)));
    }
  }
  if (!futile) return false;
  const Piece king = state_.kingPiece(alt(P));
  return !(ply_ > 0 && stack_[ply_ - 1].inCheck && king.isOnBoard() && checksDirectly(state_, move, king.square()));
}

// Searches one move of the node; true on a cut.
template <Player P>
bool AlphaBeta3::searchNodeMove(NodeRecord& node, Move move, bool open, int& best, Move& bestMove, int& raised) {
  const int v = searchMove<P>(move, MOVE_COST);
  if (!better<P>(v, best)) return false;
  best = v;
  bestMove = move;
  if (!better<P>(v, node.alpha)) return false;
  if (open) node.updatePV(move, stack_[ply_ + 1]);
  node.alpha = v + favour<P>(1);
  raised = node.moveIndex + 1;
  if (!better<P>(v, node.beta)) return false;
  shared_->cutMoveIndexMean.add(node.moveIndex + 1);
  return true;
}

template <Player P>
void AlphaBeta3::searchNode() {
  NodeRecord& node = stack_[ply_];
  countNode(ply_);
  ++recorder_->nodeCount;
  if (observer_) observer_(observerContext_, ply_, node);
  if (ply_ == LAST_PLY) {
    node.value = evaluate();
    return;
  }
  if (node.limit < 0) {
    quiesce<P>();
    return;
  }
  BestMoveEntry remembered;
  if (node.limit >= MEMORY_LIMIT) {
    const auto found = shared_->bestMoveMemory.find(node.key);
    if (found != shared_->bestMoveMemory.end()) {
      ++shared_->bestMoveHits;
      remembered = found->second;
      if (node.alpha == node.beta && remembered.limit >= node.limit &&
          ((better<P>(node.alpha, remembered.value) && remembered.kind != FAILED_HIGH) ||
           (better<P>(remembered.value, node.alpha) && remembered.kind != FAILED_LOW))) {
        node.value = remembered.value;
        return;
      }
    } else {
      ++shared_->bestMoveMisses;
    }
  }
  node.phase = 0;
  node.moveIndex = 0;
  const bool shallow = node.limit < SHALLOW_LIMIT;
  const bool middle = !shallow && node.limit < MIDDLE_LIMIT;
  const bool open = node.alpha != node.beta;
  const int lowest = alpha_beta3::lowestValue<P>(ply_);
  if (better<P>(lowest, node.alpha)) {
    node.alpha = lowest + favour<P>(1);
    if (better<P>(lowest, node.beta)) {
      node.value = lowest;
      return;
    }
  }
  const int alpha0 = node.alpha;
  int best = lowest;
  Move bestMove = remembered.move.to() != Position::STAND() ? remembered.move : MOVE_INVALID;
  int raised = 0;
  bool cut = false;
  if (remembered.move.to() != Position::STAND()) {
    cut = searchNodeMove<P>(node, remembered.move, open, best, bestMove, raised);
    ++node.moveIndex;
  }
  if (!cut && !node.inCheck && checkmate::ImmediateCheckmate::hasCheckmateMove<P>(state_)) {
    node.value = alpha_beta3::mateInOneValue<P>(ply_);
    return;
  }
  if (!cut) {
    for (Move m = generateMoves<P>(); !(m.intValue() >= 1 && m.intValue() <= Move::DECLARE_WIN_VALUE);
         m = generateMoves<P>(), ++node.moveIndex) {
      if (node.moveIndex == 1) node.nodeType = -1;
      if (m == bestMove) continue;
      if (!node.inCheck && node.nodeType != 0 && isFutile<P>(node, m, best, shallow, middle)) continue;
      if (searchNodeMove<P>(node, m, open, best, bestMove, raised)) {
        cut = true;
        break;
      }
    }
    if (!cut) {
      shared_->movesPerNodeMean.add(node.moveIndex);
      if (raised != 0) shared_->improvingMoveIndexMean.add(raised);
    }
  }
  if (raised != 0 && node.phase > 5 && bestMove.to() != Position::STAND()) {
    if (bestMove.to() != node.move.to()) shared_->bigramKillers.setMove(node.move, bestMove);
    shared_->killers.setMove(ply_, bestMove);
  }
  if (node.limit >= MEMORY_LIMIT) {
    const int kind = better<P>(alpha0, best) ? FAILED_LOW : better<P>(best, node.beta) ? FAILED_HIGH : EXACT;
    shared_->bestMoveMemory[node.key] = BestMoveEntry{bestMove, best, node.limit, kind};
  }
  node.value = best;
}

#define ZUK_INSTANTIATE(P)                           \
  template int AlphaBeta3::searchMove<P>(Move, int); \
  template void AlphaBeta3::searchAfterMove<P>();    \
  template void AlphaBeta3::searchNode<P>();
ZUK_INSTANTIATE(BLACK)
ZUK_INSTANTIATE(WHITE)
#undef ZUK_INSTANTIATE

}  // namespace zuk::search

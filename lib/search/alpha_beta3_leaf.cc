// The leaf search of AlphaBeta3, at the horizon of the node search: the static value stands
// unless a capture that does not lose in the exchange, a mate in one or (in check) an evasion
// does better. After a leaf move the captures are not searched but estimated by their exchange
// value; only checks are answered further, move by move.
#include "checkmate/immediate_checkmate.h"
#include "eval/see.h"
#include "move_generation/escape.h"
#include "move_generation/move_to.h"
#include "search/alpha_beta3.h"
#include "search/count_recorder.h"
#include "state/apply_move.h"

namespace zuk::search {
namespace {

using alpha_beta3::better;
using alpha_beta3::favour;
using move_generation::MoveStore;

// The victim kinds, most valuable first (the order of the gains table).
constexpr Ptype VICTIMS[7] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN};

// When the piece of this number is the opponent's and on the board: true, with P's moves onto it
// in `moves`.
template <Player P>
bool collectCapturesOf(const state::NumEffectState& state, int number, move_generation::MoveVector& moves) {
  const Piece target = state.pieceWord(number);
  if (target.owner() != alt(P) || !target.isOnBoard()) return false;
  moves.clear();
  MoveStore store(moves);
  move_generation::generateMovesToSquare<P>(state, target.square(), store);
  return true;
}

}  // namespace

// The evasions of P's king, each searched as a leaf move; the node's value is the best of them,
// or the in-check loss when there is none. keepPV: the principal line records the evasion.
template <Player P>
void AlphaBeta3::quiesceEvasions(NodeRecord& node, bool keepPV) {
  node.moves.clear();
  {
    MoveStore store(node.moves);
    move_generation::generateEscapeMoves<P>(state_, state_.kingPiece(P), store);
  }
  int best = alpha_beta3::inCheckLoss<P>(ply_);
  for (const Move m : node.moves) {
    const int v = quiesceMove<P>(m);
    if (!better<P>(v, best)) continue;
    if (better<P>(v, node.alpha)) {
      if (keepPV && node.nodeType == 0) node.updatePV(m, stack_[ply_ + 1]);
      node.alpha = v + favour<P>(1);
      if (better<P>(v, node.beta)) {
        node.value = v;
        return;
      }
    }
    best = v;
  }
  node.value = best;
}

// P's captures that do not lose in the exchange, victims by kind, most valuable first, until
// a kind whose gain cannot lift the static value to alpha. True when a capture cut the node
// (its value is written); otherwise the node's value is the best found.
template <Player P>
bool AlphaBeta3::quiesceCaptures(NodeRecord& node, int staticValue) {
  const PieceMask none;
  int best = staticValue;
  for (int v = 0; v < 7; ++v) {
    if (better<P>(node.alpha, staticValue + victimGains_[playerToIndex(P)][v])) break;
    const PieceNumberRange range = pieceNumberRange(VICTIMS[v]);
    for (int number = range.first; number < range.limit; ++number) {
      if (!collectCapturesOf<P>(state_, number, node.moves)) continue;
      for (const Move c : node.moves) {
        if (eval::computeSee(state_, c, none, none) < 0) continue;
        const int value = quiesceMove<P>(c);
        if (!better<P>(value, best)) continue;
        if (better<P>(value, node.alpha)) {
          if (node.nodeType == 0) node.updatePV(c, stack_[ply_ + 1]);
          node.alpha = value + favour<P>(1);
          if (better<P>(value, node.beta)) {
            node.value = value;
            return true;
          }
        }
        best = value;
      }
    }
  }
  node.value = best;
  return false;
}

// The node from its static value on, at the horizon or after a leaf move: in check the evasions;
// otherwise the static value stands beyond beta, a mate in one wins (not tested after a leaf move
// at a null window), and the captures are searched at the horizon, estimated after a leaf move.
template <Player P>
void AlphaBeta3::leafFromStaticValue(NodeRecord& node, bool atHorizon) {
  const int e = evaluate();
  node.value = e;
  if (ply_ == LAST_PLY) return;
  if (node.inCheck) {
    quiesceEvasions<P>(node, atHorizon);
    return;
  }
  if (better<P>(e, node.beta)) return;
  if ((atHorizon || node.alpha != node.beta) && checkmate::ImmediateCheckmate::hasCheckmateMove<P>(state_)) {
    node.value = alpha_beta3::mateInOneValue<P>(ply_);
    return;
  }
  if (atHorizon)
    quiesceCaptures<P>(node, e);
  else
    estimateCaptures<P>(node, e);
}

template <Player P>
void AlphaBeta3::quiesce() {
  leafFromStaticValue<P>(stack_[ply_], true);
}

template <Player P>
int AlphaBeta3::quiesceMove(Move move) {
  const NodeRecord& parent = stack_[ply_];
  NodeRecord& child = stack_[++ply_];
  // The child's list is refilled before any use, so it is not copied.
  child.move = move;
  child.key = parent.key.newHashWithMove(move);
  child.limit = parent.limit - 1;
  child.extension = parent.extension;
  child.alpha = parent.beta;
  child.beta = parent.alpha;
  child.nodeType = parent.nodeType;
  child.eval = parent.eval;
  child.inCheck = parent.inCheck;
  child.moveIndex = parent.moveIndex;
  child.phase = parent.phase;
  child.listIndex = parent.listIndex;
  child.pv.clear();
  state::makeUnmakeMove<P>(state_, move, AlphaBeta3QuiesceCallback<P>{this});
  --ply_;
  return child.value;
}

// A capture after a leaf move is valued by its exchange alone. The first that improves on the
// best ends the node when it takes more than a pawn; pawn captures end it only beyond beta.
template <Player P>
void AlphaBeta3::estimateCaptures(NodeRecord& node, int staticValue) {
  const PieceMask none;
  int best = staticValue;
  for (int v = 0; v < 7; ++v) {
    if (better<P>(node.alpha, staticValue + victimGains_[playerToIndex(P)][v])) break;
    const Ptype kind = VICTIMS[v];
    const PieceNumberRange range = pieceNumberRange(kind);
    for (int number = range.first; number < range.limit; ++number) {
      if (!collectCapturesOf<P>(state_, number, node.moves)) continue;
      if (node.moves.empty()) continue;
      const Move c = node.moves[0];
      const int w = staticValue + favour<P>(eval::computeSee(state_, c, none, none) * halfMaxProgress_);
      if (!better<P>(w, best)) continue;
      // No search stands behind the estimate: the variation ends with the capture.
      if (node.nodeType == 0) {
        node.pv.clear();
        node.pv.pushBack(c);
      }
      if (kind != PAWN || better<P>(w, node.beta)) {
        node.value = w;
        return;
      }
      best = w;
    }
  }
  node.value = best;
}

template <Player P>
void AlphaBeta3::quiesceAfterMove() {
  NodeRecord& node = stack_[ply_];
  countNode(ply_);
  ++recorder_->quiescenceNodeCount;
  if (alpha_beta3::kingAttacked<alt(P)>(state_)) {
    // The opponent's move left its king attacked.
    node.value = favour<P>(WIN_VALUE);
    return;
  }
  node.eval.update(state_, node.move);
  node.inCheck = alpha_beta3::kingAttacked<P>(state_);
  leafFromStaticValue<P>(node, false);
}

#define ZUK_INSTANTIATE(P)                       \
  template void AlphaBeta3::quiesce<P>();        \
  template int AlphaBeta3::quiesceMove<P>(Move); \
  template void AlphaBeta3::quiesceAfterMove<P>();
ZUK_INSTANTIATE(BLACK)
ZUK_INSTANTIATE(WHITE)
#undef ZUK_INSTANTIATE

}  // namespace zuk::search

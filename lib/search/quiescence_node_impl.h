// The quiescence search's entries, node entry, node body and move examiner. Included only by
// quiescence_search_impl.h.
#ifndef ZUK_SEARCH_QUIESCENCE_NODE_IMPL_H
#define ZUK_SEARCH_QUIESCENCE_NODE_IMPL_H

#include "checkmate/dual_dfpn.h"
#include "checkmate/fixed_depth_searcher.h"
#include "checkmate/immediate_checkmate.h"
#include "core/library_config.h"
#include "core/piece_numbers.h"
#include "core/piece_stand.h"
#include "core/ptype_table.h"
#include "move_generation/move_to.h"
#include "search/eval_noise_table.h"
#include "search/position_difference.h"
#include "search/quiescence_move_generator.h"
#include "search/quiescence_search.h"
#include "search/quiescence_values.h"
#include "search/simple_hash_record.h"
#include "search/simple_hash_table.h"
#include "state/apply_move.h"
#include "state/exchange_helpers.h"
#include "state/king8_info.h"
#include "state/move_orderings.h"
#include "state/position_classifiers.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace zuk::search {

namespace quiescence_node {

// A move whose destination is the piece stand is treated as absent; path entries and record
// best-move slots are tested with this before their squares are compared.
inline bool exists(Move m) { return !m.to().isPieceStand(); }
inline bool isRookOrBishop(Ptype t) { return unpromote(t) == ROOK || unpromote(t) == BISHOP; }
// Caps the iterative depth at 125, so the loop in searchIteratively stops at 124 for any larger
// maxDepth.
inline int clampDepth(int depth) { return std::min(depth, 125); }

template <Player P>
constexpr int mateValue() {
  // The negation of P's mate-loss value from quiescence_values.
  return -quiescence_values::mateLossValue<P>();
}
// v at least as good as w for P.
template <Player P>
constexpr bool atLeast(int v, int w) {
  return !quiescence_values::better<P>(w, v);
}
// The full window's bound on P's side and on the opponent's.
template <Player P>
constexpr int fullAlpha() {
  // Negating this gives the bound on the opponent's side, so (fullAlpha<P>(), -fullAlpha<P>()) is
  // the widest window the entries pass.
  return -quiescence_values::step<P>() * quiescence_values::WINDOW_BOUND;
}

// Whether the last four moves of the path all went to one square (a long exchange there).
inline bool fourthMoveOntoOneSquare(const game_playing::MoveStack& path) {
  // Paths with fewer than two moves are rejected here.
  if (path.size() < 2) return false;
  const Move last = path.lastMove(), second = path.lastMove(1), third = path.lastMove(2), fourth = path.lastMove(3);
  // A missing move among the three earlier ones breaks the run.
  if (!exists(second) || !exists(third) || !exists(fourth)) return false;
  // last, second and third share one square, and fourth matches second, so all four moves landed
  // on that one square.
  return last.to() == second.to() && last.to() == third.to() && second.to() == fourth.to();
}

// Captures to the front: the first non-capture and the last capture change places until the
// two scans meet.
inline void capturesFirst(move_generation::MoveVector& moves) {
  // The order inside each group is not kept. For [quiet, capture, quiet, capture], front stops at
  // 0 and back at 3, they swap to [capture, capture, quiet, quiet], and the scans then meet at 2.
  if (moves.empty()) return;
  std::size_t front = 0, back = moves.size() - 1;
  while (true) {
    while (front < back && moves[front].isCapture()) ++front;
    while (front < back && !moves[back].isCapture()) --back;
    if (front >= back) return;
    std::swap(moves[front], moves[back]);
  }
}

}  // namespace quiescence_node

// Entries

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::search(Eval& eval, Move lastMove, int depth) {
  // Starts from the root with the widest window, no extra depth and pendingUpdate 0.
  setDepthLimit(depth);
  return searchNode<P>(quiescence_node::fullAlpha<P>(), -quiescence_node::fullAlpha<P>(), eval, lastMove, 0, 0);
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::search(int alpha, int beta, Eval& eval, Move lastMove, int depth) {
  setDepthLimit(depth);
  return searchNode<P>(alpha, beta, eval, lastMove, 0, 0);
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::searchWithMargin(int alpha, int beta, Eval& eval, Move lastMove) {
  using namespace quiescence_values;
  // A null window skips the shallow pass and searches directly at depth limit 8.
  if (alpha == beta) {
    depthLimit_ = 8;
    return searchNode<P>(alpha, beta, eval, lastMove, 0, 0);
  }
  // The shallow pass runs at depth 4 with the window moved out by half the capture value of an
  // opponent pawn on each side. The sums use 64 bits and are clamped to ±WINDOW_BOUND.
  depthLimit_ = 4;
  const std::int64_t margin = EvalOps::captureValue(newPtypeO(alt(P), PAWN)) / 2;
  auto held = [](std::int64_t v) { return static_cast<int>(std::clamp<std::int64_t>(v, -WINDOW_BOUND, WINDOW_BOUND)); };
  const int wideAlpha = held(alpha - margin);
  const int wideBeta = held(beta + margin);
  const int value = searchNode<P>(wideAlpha, wideBeta, eval, lastMove, 0, 0);
  // A result beyond the moved bound is pulled back by the same margin. With beta 100 and wideBeta
  // 150, a value of 180 returns 130; the low side works the same way at the next line.
  if (better<P>(value, wideBeta)) return value - (wideBeta - beta);
  if (better<P>(wideAlpha, value)) return value - (wideAlpha - alpha);
  // A full depth-8 search on the original window runs only when the shallow value falls inside the
  // moved window.
  depthLimit_ = 8;
  return searchNode<P>(alpha, beta, eval, lastMove, 0, 0);
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::searchIteratively(Eval& eval, Move lastMove, int maxDepth) {
  // If clampDepth(maxDepth) is below 2 the loop never runs and 0 is returned.
  int value = 0;
  // Depth limits 2, 4, 6 and so on, each with the full window; only the last pass's value is
  // returned.
  for (int d = 2; d <= quiescence_node::clampDepth(maxDepth); d += 2) {
    depthLimit_ = d;
    value = searchNode<P>(quiescence_node::fullAlpha<P>(), -quiescence_node::fullAlpha<P>(), eval, lastMove, 0, 0);
  }
  return value;
}

template <class Eval, class Trace>
int QuiescenceSearch<Eval, Trace>::search(Player p, Eval& eval, Move lastMove, int depth) {
  // Maps the runtime player onto the template entries; every other value is treated as WHITE.
  return p == BLACK ? search<BLACK>(eval, lastMove, depth) : search<WHITE>(eval, lastMove, depth);
}
template <class Eval, class Trace>
int QuiescenceSearch<Eval, Trace>::search(Player p, int alpha, int beta, Eval& eval, Move lastMove, int depth) {
  return p == BLACK ? search<BLACK>(alpha, beta, eval, lastMove, depth)
                    : search<WHITE>(alpha, beta, eval, lastMove, depth);
}
template <class Eval, class Trace>
int QuiescenceSearch<Eval, Trace>::searchWithMargin(Player p, int alpha, int beta, Eval& eval, Move lastMove) {
  return p == BLACK ? searchWithMargin<BLACK>(alpha, beta, eval, lastMove)
                    : searchWithMargin<WHITE>(alpha, beta, eval, lastMove);
}
template <class Eval, class Trace>
int QuiescenceSearch<Eval, Trace>::searchIteratively(Player p, Eval& eval, Move lastMove, int maxDepth) {
  return p == BLACK ? searchIteratively<BLACK>(eval, lastMove, maxDepth)
                    : searchIteratively<WHITE>(eval, lastMove, maxDepth);
}

// Records

template <class Eval, class Trace>
SimpleHashRecord* QuiescenceSearch<Eval, Trace>::parentRecord() const {
  // recordStack holds one slot per node on the path, so the entry below the top belongs to the
  // parent. With fewer than two entries the node is the root and has no parent.
  const auto& stack = state_.recordStack;
  return stack.size() >= 2 ? stack[stack.size() - 2] : nullptr;
}

template <class Eval, class Trace>
SimpleHashRecord* QuiescenceSearch<Eval, Trace>::allocateIntoSlot(int limit) {
  // The table may refuse and return null. In that case the top slot keeps whatever it held.
  SimpleHashRecord* record = table_.allocate(currentKey(), limit);
  if (record) state_.recordStack.back() = record;
  return record;
}

// The node entry

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::searchNode(int alpha, int beta, Eval& eval, Move lastMove, int additionalDepth,
                                              int pendingUpdate) {
  using namespace quiescence_values;
  constexpr Player O = alt(P);
  enterNode();
  const state::NumEffectState& s = state_.state;
  const Position opponentKing = s.kingSquareOf(O);
  // P already attacks the opponent king, so the node is a win at once. A king on the piece stand
  // skips this test.
  if (!opponentKing.isPieceStand() && s.hasEffectAt(P, opponentKing)) return winValue<P>();

  // The first try uses a limit of the remaining depth minus 8.
  SimpleHashRecord* record = allocateIntoSlot(remainingDepth() - 8);
  const SimpleHashRecord* parent = parentRecord();
  if (!record) {
    // Without a record, the node is searched unrecorded unless the parent's threatmate state shows
    // one of these four statuses.
    const bool threatened = parent && (parent->qrecord.threatmate.statusOf(O) == THREATMATE ||
                                       parent->qrecord.threatmate.statusOf(O) == MAYBE_THREATMATE ||
                                       parent->qrecord.threatmate.statusOf(P) == CHECK_AFTER_THREATMATE ||
                                       parent->qrecord.threatmate.statusOf(P) == MAY_HAVE_CHECKMATE);
    if (!threatened)
      return searchWithoutRecord<P>(nullptr, alpha, beta, eval, lastMove, additionalDepth, pendingUpdate);
    // Retry with limit 0 for a null window and 400 otherwise.
    record = allocateIntoSlot(alpha == beta ? 0 : 400);
    if (!record) {
      const int value = searchWithoutRecord<P>(nullptr, alpha, beta, eval, lastMove, additionalDepth, pendingUpdate);
      // After the unrecorded search, its value stands unless it conflicts with the parent's state.
      // A value equal to alpha always stands.
      if (value == alpha) return value;
      const ThreatmateState parentO = parent->qrecord.threatmate.statusOf(O);
      // A value worse than alpha stands unless the parent marks O as THREATMATE or
      // MAYBE_THREATMATE.
      if (better<P>(alpha, value) && parentO != THREATMATE && parentO != MAYBE_THREATMATE) return value;
      // A value better than alpha stands unless the parent marks P as CHECK_AFTER_THREATMATE.
      if (better<P>(value, alpha) && parent->qrecord.threatmate.statusOf(P) != CHECK_AFTER_THREATMATE) return value;
      record = allocateIntoSlot(400);
      // When the last allocation also fails, the unrecorded value is returned. Otherwise the node
      // is searched again with the record below.
      if (!record) return value;
    }
  }
  const Position king = s.kingSquareOf(P);
  const bool inCheck = !king.isPieceStand() && s.hasEffectAt(O, king);
  // The record takes over the parent's threatmate state for the side to move, given whether P's
  // king is in check. At the root the record's state is left untouched.
  if (parent) record->qrecord.threatmate.inherit(parent->qrecord.threatmate, P, inCheck);
  return searchWithRecord<P>(record, alpha, beta, eval, lastMove, additionalDepth, pendingUpdate);
}

// The examiner

template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::examineMoves(int& best, const MoveVector& moves, int& alpha, int beta, Eval& eval,
                                                 int additionalDepth, MoveFilter filter, Position excluded) {
  // Without a record, no best move or lower bound is written.
  return examineWith<P>(nullptr, best, moves, alpha, beta, eval, additionalDepth, filter, excluded);
}

template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::examineMovesWithRecord(SimpleHashRecord* record, int& best, const MoveVector& moves,
                                                           int& alpha, int beta, Eval& eval, int additionalDepth,
                                                           MoveFilter filter, Position excluded) {
  return examineWith<P>(record, best, moves, alpha, beta, eval, additionalDepth, filter, excluded);
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::searchChild(Move m, const hash::HashKey& key, int alpha, int beta, Eval& eval,
                                               int additionalDepth) {
  using namespace quiescence_values;
  constexpr Player O = alt(P);
  state::NumEffectState& s = state_.state;
  int value = 0;
  // The child updates its own copy, so the caller's eval is unchanged after the move is unmade.
  Eval copy = eval;
  QuiescenceSearchCallback<Eval, Trace> callback{&key, &value, alpha, beta, m, this, &copy, additionalDepth};
  state_.pushPath(m);
  // Applies m, runs the callback, which pushes the child key and searches the child with the
  // window swapped, and then undoes m.
  state::makeUnmakeMove<P>(s, m, callback);
  // Balances the push made inside the callback.
  state_.repetitionCounter.pop();
  state_.popPath();
  // Mate by a pawn drop is forbidden: such a win loses.
  if (better<P>(value, WINDOW_BOUND * step<P>()) && m.isDrop() && m.ptype() == PAWN) {
    const Position king = s.kingSquareOf(O);
    // All must hold for the win to flip to O: O's king stands right ahead of the pawn, P defends
    // the pawn, the king has no liberties, no O piece except the king can legally take the pawn,
    // and isKingTrappedByPawnDrop confirms it.
    if (king == QuiescenceMoveGenerator<P>::ahead(m.to()) && s.hasEffectAt(P, m.to()) &&
        state::King8Info(s.king8Info(O)).liberties() == 0 &&
        selectLegalAttacker<O>(s, m.to(), s.kingPiece(O)).isEmptyCell() &&
        state::isKingTrappedByPawnDrop<P>(s, king, m.to()))
      value = winValue<O>();
  }
  return value;
}

template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::examineWith(SimpleHashRecord* record, int& best, const MoveVector& moves,
                                                int& alpha, int beta, Eval& eval, int additionalDepth,
                                                MoveFilter filter, Position excluded) {
  using namespace quiescence_values;
  constexpr Player O = alt(P);
  state::NumEffectState& s = state_.state;
  for (const Move m : moves) {
    // A moving target square on the piece stand disables this filter.
    if (filter == MoveFilter::EXCLUDED_SQUARE && !excluded.isPieceStand() && m.to() == excluded) continue;
    // At or below zero remaining depth, only captures and rook or bishop moves (promoted or not)
    // pass.
    if (filter == MoveFilter::HORIZON && remainingDepth() <= 0 && !m.isCapture() &&
        !quiescence_node::isRookOrBishop(m.ptype()))
      continue;
    const int ply = state_.curDepth();
    if (isDominatedByEarlierPosition<P>(s, state_.path, ply, m, alpha, state_.repetitionCounter.checkCount(O)))
      continue;
    // The child key is derived from the current key and m without making the move.
    const hash::HashKey key = currentKey().newHashWithMove(m);
    const int first = state_.repetitionCounter.firstOccurrence(key);
    int value = 0;
    bool repeated = false;
    if (first >= 0) {
      // Back to a position of the path: a repetition, decided at once by the check runs.
      repeated = true;
      // n is half the plies since the first occurrence. With history size 10 and first 2, n is 4.
      // If Black's check count is at least 4, White wins; otherwise, if White's count is at least
      // 4, Black wins; otherwise the result is drawValue_.
      const int n = (static_cast<int>(state_.repetitionCounter.hashHistory().size()) - first) / 2;
      if (n <= state_.repetitionCounter.checkCount(BLACK))
        value = winValue<WHITE>();
      else if (n <= state_.repetitionCounter.checkCount(WHITE))
        value = winValue<BLACK>();
      else
        value = drawValue_;
    } else if (record && alpha != beta && quiescence_node::exists(record->qrecord.best_moves[0])) {
      // A best move is known: a null-window probe first, the whole window only for a better move.
      value = searchChild<P>(m, key, alpha, alpha, eval, additionalDepth);
      if (better<P>(value, alpha)) value = searchChild<P>(m, key, alpha, beta, eval, additionalDepth);
    } else {
      value = searchChild<P>(m, key, alpha, beta, eval, additionalDepth);
    }
    // best changes only on a strictly better value, so the first of equal moves is kept.
    if (!better<P>(value, best)) continue;
    best = value;
    if (!better<P>(value, alpha)) continue;
    // alpha moves one step past value on P's side, so later moves must strictly improve on this
    // one.
    alpha = value + step<P>();
    if (record) {
      QuiescenceRecord& q = record->qrecord;
      const bool moved = quiescence_node::exists(m);
      // A win for P ends the node whether or not it reaches beta.
      if (better<P>(best, WINDOW_BOUND * step<P>())) {
        // A win ends the node. A win by a piece that takes the king next holds at any depth,
        // another one at depth 8; a repetition's win holds only on this path and is kept at
        // the node's depth, like any other repetition value.
        if (repeated) {
          // A repetition win is written only if this node's remaining depth is at least the stored
          // depth, and it is kept at that depth.
          if (remainingDepth() >= q.lower_depth) {
            if (moved) q.addBestMove(m);
            q.lower_bound = best;
            q.lower_depth = static_cast<std::int8_t>(remainingDepth());
          }
          return true;
        }
        const Position king = s.kingSquareOf(O);
        // The moved piece's type reaches the king from its new square along a step nothing can
        // block.
        const bool kingTakenNext =
            !king.isPieceStand() && PtypeTable::hasUnblockableEffect(m.ptypeO(), Offset32(king, m.to()));
        // Other wins do not overwrite a record already holding a lower bound deeper than 8.
        if (!kingTakenNext && q.lower_depth > 8) return true;
        if (moved) q.addBestMove(m);
        q.lower_bound = best;
        // 127 makes the bound hold at any remaining depth.
        q.lower_depth = kingTakenNext ? 127 : 8;
        return true;
      }
      // A non-winning improvement becomes the lower bound only if it was searched at least as deep
      // as the stored one.
      if (remainingDepth() >= q.lower_depth) {
        if (moved) q.addBestMove(m);
        q.lower_bound = best;
        q.lower_depth = static_cast<std::int8_t>(remainingDepth());
      }
    }
    if (!quiescence_node::atLeast<P>(value, beta)) continue;
    // Pass moves are never stored as killers.
    if (!m.isPass()) state_.storeKillerMove(m);
    return true;
  }
  // No move reached beta. best and alpha still hold any improvement.
  return false;
}

template <class Eval, class Trace>
void QuiescenceSearchCallback<Eval, Trace>::operator()(Position) const {
  SearchState2Core& state = searcher->searchState();
  // The child key is pushed here, inside the made move, and popped by searchChild after the
  // unmake.
  state.repetitionCounter.push(*key, state.state);
  *result = state.state.turn() == BLACK
                ? searcher->template searchNode<BLACK>(beta, alpha, *eval, move, additionalDepth, 1)
                : searcher->template searchNode<WHITE>(beta, alpha, *eval, move, additionalDepth, 1);
}

}  // namespace zuk::search

#include "search/quiescence_body_impl.h"

#endif

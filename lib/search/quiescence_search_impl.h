// The definitions of QuiescenceSearch, included only by the files that instantiate it.
#ifndef ZUK_SEARCH_QUIESCENCE_SEARCH_IMPL_H
#define ZUK_SEARCH_QUIESCENCE_SEARCH_IMPL_H

#include "core/piece_numbers.h"
#include "core/piece_vector.h"
#include "eval/see.h"
#include "move_generation/move_to.h"
#include "search/quiescence_move_generator.h"
#include "search/quiescence_node_impl.h"
#include "search/quiescence_search.h"
#include "search/quiescence_threats_impl.h"
#include "search/quiescence_values.h"
#include "search/threatened_pieces.h"
#include "state/apply_move.h"
#include "state/move_orderings.h"

namespace zuk::search {

// Keeps references to the caller's search state and hash table, so both must outlive the searcher,
// and stores the path key's depth at construction as rootDepth_.
template <class Eval, class Trace>
QuiescenceSearch<Eval, Trace>::QuiescenceSearch(SearchState2Core& state, SimpleHashTable& table)
    : state_(state), table_(table), rootDepth_(state.pathKey.depth()) {}

// Take-back value

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::takeBackValue(int alpha, int beta, Eval& eval, Move lastMove) {
  using namespace quiescence_values;
  // Every call counts as a node, including those that return at once below.
  enterNode();
  const state::NumEffectState& s = state_.state;
  const Position opponentKing = s.kingSquareOf(alt(P));
  // If P already attacks the opponent's king on the board, the opponent's last move left the king
  // capturable, so the line is scored as a win for P without looking further.
  if (!opponentKing.isPieceStand() && s.hasEffectAt(P, opponentKing)) return winValue<P>();
  // After a pass there is no square to take back on, so the static evaluation is the answer.
  if (lastMove.isPass()) return EvalOps::value(eval);

  // The piece now standing on the last move's destination is the one whose threats are scored and
  // the target of the take-backs.
  const Piece moved = s.boardWord(lastMove.to());
  MoveVector moves;
  int value;
  const Position king = s.kingSquareOf(P);
  if (!king.isPieceStand() && s.hasEffectAt(alt(P), king)) {
    // A check by an unpromoted lance cannot be answered by a block that the lance's square
    // alone contests: such blocks are tried, not trusted.
    const PieceMask lances = (s.attackersOf(alt(P), king) - s.promotedMask()) & PieceMask(LANCE_NUMBER_RANGE.bits());
    const bool escapes = QuiescenceMoveGenerator<P>::escapeKingForTakeBack(s, moves, lances.any());
    // In check, the stand-pat value is only allowed when some escape exists; with none the node is
    // a mate loss for P, and the escapes found in moves are then still tried below.
    value = escapes ? valueWithLastMoveThreat(eval, moved) : mateLossValue<P>();
  } else {
    value = valueWithLastMoveThreat(eval, moved);
    // Outside check the threat-adjusted static value is a lower bound for P, so reaching beta
    // already cuts.
    if (better<P>(value, beta)) return value;
    {
      move_generation::MoveStore store(moves);
      move_generation::generateMovesToSquare<P>(s, lastMove.to(), store);
    }
    // Only moves to the last move's square are generated here, so every candidate is a take-back
    // of the piece that just moved.
    state::sortMovesByMoverValue(moves);
  }
  if (better<P>(value, alpha)) {
    // Alpha is moved one step past the stand-pat value in P's favour, so a take-back must do
    // strictly better to matter; the second beta test covers the in-check branch, which skipped
    // the earlier one.
    alpha = value + step<P>();
    if (better<P>(value, beta)) return value;
  }
  // The value is updated in place by the first take-back that does not lose.
  examineTakeBacks<P>(moves, value, alpha, beta, eval);
  return value;
}

// Walks the take-backs in their given order and stops at the first one whose value is not a loss
// for P. That value replaces result only if it is better. If the list is empty or every move
// loses, result keeps the stand-pat value.
template <class Eval, class Trace>
template <Player P>
void QuiescenceSearch<Eval, Trace>::examineTakeBacks(const MoveVector& moves, int& result, const int& alpha, int beta,
                                                     Eval& eval) {
  using namespace quiescence_values;
  state::NumEffectState& s = state_.state;
  const Position opponentKing = s.kingSquareOf(alt(P));
  const Position ownKing = s.kingSquareOf(P);
  for (const Move m : moves) {
    // Both sides' pins from the evaluation are passed to the static exchange, so pinned defenders
    // are treated accordingly.
    const int see = eval::computeSee(s, m, EvalOps::pins(eval, P), EvalOps::pins(eval, alt(P)));
    // A take-back is searched deeper only when it wins material by exchange and its mover bears on
    // a block near the opponent's king, or the captured piece bore on a block near P's own king.
    // Every other move is scored without moving.
    const bool searched = see >= 1 && (bearsOnKingBlock(s, m.ptypeO(), m.to(), opponentKing) ||
                                       (m.isCapture() && bearsOnKingBlock(s, m.capturePtypeO(), m.to(), ownKing)));
    int value;
    if (searched) {
      // The recursive call updates its evaluation for the move, so it works on a copy and the
      // caller's eval stays at this position.
      Eval copy = eval;
      TakeBackValueCallback<Eval, Trace> callback{{&value, alpha, beta, m, this, &copy}};
      makeWithPathKey<P>(m, callback);
    } else {
      // Unsearched moves are estimated as the current evaluation plus the exchange gain, scaled
      // and signed for P.
      value = addScaled<P>(EvalOps::value(eval), see, EvalOps::seeScale());
    }
    if (isLoss<P>(value)) continue;
    result = best<P>(result, value);
    // Only one non-losing take-back is ever credited; the rest of the list is not examined.
    return;
  }
}

// Adds to the static value a bonus for pieces the just-moved piece now threatens. This only
// happens within two plies of the search's start; deeper nodes get the plain evaluation.
template <class Eval, class Trace>
int QuiescenceSearch<Eval, Trace>::valueWithLastMoveThreat(Eval& eval, Piece movedPiece) {
  const int value = EvalOps::value(eval);
  if (depth() > 2) return value;
  const state::NumEffectState& s = state_.state;
  PieceVector threatened;
  listThreatenedPieces<Eval>(s, movedPiece.square(), movedPiece.ptypeO(), threatened);
  if (threatened.empty()) return value;
  // What taking the target gains for the mover's side; a defended target costs the mover too.
  auto gain = [&](Piece target) {
    int g = EvalOps::captureValue(target.ptypeO());
    if (s.hasEffectAt(target.owner(), target.square())) g += EvalOps::captureValue(movedPiece.ptypeO());
    return g;
  };
  // A threatened king earns nothing itself; only a second threatened piece is credited, in full.
  if (threatened[0].ptype() == KING) return threatened.size() == 1 ? value : value + gain(threatened[1]);
  const int half = gain(threatened[0]) / 2;
  // The first target counts half, and the bonus is rounded down to an even number. For example, a
  // gain of 302 gives 151 and a bonus of 150. With two targets, halves of 150 plus 201 give 351,
  // rounded to 350.
  if (threatened.size() == 1) return value + (half & ~1);
  return value + ((half + gain(threatened[1])) & ~1);
}

template <class Eval, class Trace>
void TakeBackValueCallback<Eval, Trace>::operator()(Position) const {
  const ReplyCallbackFields<Eval, Trace>& c = *this;
  const state::NumEffectState& s = c.searcher->state();
  QuiescenceEval<Eval>::update(*c.eval, s, c.move);
  *c.result = s.turn() == BLACK ? c.searcher->template takeBackValue<BLACK>(c.beta, c.alpha, *c.eval, c.move)
                                : c.searcher->template takeBackValue<WHITE>(c.beta, c.alpha, *c.eval, c.move);
}

}  // namespace zuk::search

// The explicit instantiation of the search on one evaluation: the class, its callbacks and
// every member template for both players.
#define ZUK_INSTANTIATE_QUIESCENCE_SEARCH(EVAL)                 \
  ZUK_INSTANTIATE_TRACED_QUIESCENCE_SEARCH(EVAL, NoStageTrace); \
  template struct SafeEscapeCallback<EVAL>

// The same with a stage hook (a test's): everything that depends on the hook.
#define ZUK_INSTANTIATE_TRACED_QUIESCENCE_SEARCH(EVAL, TRACE) \
  template class QuiescenceSearch<EVAL, TRACE>;               \
  template struct TakeBackValueCallback<EVAL, TRACE>;         \
  template struct TakeBackAfterMoveCallback<EVAL, TRACE>;     \
  template struct QuiescenceSearchCallback<EVAL, TRACE>;      \
  ZUK_INSTANTIATE_QUIESCENCE_SEARCH_FOR(EVAL, TRACE, BLACK);  \
  ZUK_INSTANTIATE_QUIESCENCE_SEARCH_FOR(EVAL, TRACE, WHITE)

// The member templates of one player, instantiated (KEYWORD template) or declared instantiated
// elsewhere (KEYWORD extern template).
#define ZUK_QUIESCENCE_SEARCH_MEMBERS(KEYWORD, EVAL, TRACE, P)                                                         \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::takeBackValue<P>(int, int, EVAL&, Move);                                  \
  KEYWORD void QuiescenceSearch<EVAL, TRACE>::examineTakeBacks<P>(const MoveVector&, int&, const int&, int, EVAL&);    \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::staticValueWithThreats<P>(EVAL&, int, ThreatRecord&, ThreatRecord&);      \
  KEYWORD bool QuiescenceSearch<EVAL, TRACE>::evaluateCaptureThreat<P>(const MoveVector&, ThreatRecord&,               \
                                                                       ThreatRecord&, int, int, EVAL&);                \
  KEYWORD bool QuiescenceSearch<EVAL, TRACE>::evaluatePromotionThreats<P>(const MoveVector&, ThreatRecord&,            \
                                                                          ThreatRecord&, int, int, EVAL&);             \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::takeBackAfterMove<P>(int, int, EVAL&, Move);                              \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::search<P>(EVAL&, Move, int);                                              \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::search<P>(int, int, EVAL&, Move, int);                                    \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::searchWithMargin<P>(int, int, EVAL&, Move);                               \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::searchIteratively<P>(EVAL&, Move, int);                                   \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::searchWithRecord<P>(SimpleHashRecord*, int, int, EVAL&, Move, int, int&); \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::searchNode<P>(int, int, EVAL&, Move, int, int);                           \
  KEYWORD int QuiescenceSearch<EVAL, TRACE>::searchWithoutRecord<P>(SimpleHashRecord*, int, int, EVAL&, Move, int,     \
                                                                    int&);                                             \
  KEYWORD bool QuiescenceSearch<EVAL, TRACE>::examineMovesWithRecord<P>(SimpleHashRecord*, int&, const MoveVector&,    \
                                                                        int&, int, EVAL&, int, MoveFilter, Position);  \
  KEYWORD bool QuiescenceSearch<EVAL, TRACE>::examineMoves<P>(int&, const MoveVector&, int&, int, EVAL&, int,          \
                                                              MoveFilter, Position)

// Expands the member list for one player as explicit instantiation definitions.
#define ZUK_INSTANTIATE_QUIESCENCE_SEARCH_FOR(EVAL, TRACE, P) ZUK_QUIESCENCE_SEARCH_MEMBERS(template, EVAL, TRACE, P)

// The library makes the searches of both evaluations (quiescence_search_progress.cc,
// quiescence_search_learned.cc): a file that includes these definitions for a search of its own
// does not compile them again.
namespace zuk::search {
// An explicit instantiation definition may follow these declarations, so the two library files
// that include this header still produce the members.
ZUK_QUIESCENCE_SEARCH_MEMBERS(extern template, eval::ProgressEval, NoStageTrace, BLACK);
ZUK_QUIESCENCE_SEARCH_MEMBERS(extern template, eval::ProgressEval, NoStageTrace, WHITE);
ZUK_QUIESCENCE_SEARCH_MEMBERS(extern template, eval::ml::OpenMidEndingEval, NoStageTrace, BLACK);
ZUK_QUIESCENCE_SEARCH_MEMBERS(extern template, eval::ml::OpenMidEndingEval, NoStageTrace, WHITE);
}  // namespace zuk::search

#endif

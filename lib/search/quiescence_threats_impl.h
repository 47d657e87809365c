// The threat evaluation of QuiescenceSearch: the static value with threats, the threat
// routines and the take-back after a move. Included only by quiescence_search_impl.h.
#ifndef ZUK_SEARCH_QUIESCENCE_THREATS_IMPL_H
#define ZUK_SEARCH_QUIESCENCE_THREATS_IMPL_H

#include "core/piece_numbers.h"
#include "eval/see.h"
#include "move_generation/attack_to_square.h"
#include "move_generation/move_to.h"
#include "move_generation/promotion.h"
#include "search/quiescence_move_generator.h"
#include "search/quiescence_search.h"
#include "search/quiescence_values.h"
#include "state/apply_move.h"
#include "state/move_orderings.h"

#include <algorithm>
#include <cstdint>

namespace zuk::search {

namespace quiescence_threats {

// True for rooks and bishops, promoted or not, as the kind is unpromoted before both tests.
inline bool isRookOrBishop(Ptype t) { return unpromote(t) == ROOK || unpromote(t) == BISHOP; }
}  // namespace quiescence_threats

// Makes the move, runs the callback while it stands and unmakes it; the path key includes the move
// meanwhile and is then put back from a saved copy.
template <class Eval, class Trace>
template <Player P, class Callback>
void QuiescenceSearch<Eval, Trace>::makeWithPathKey(Move move, Callback& callback) {
  const checkmate::PathEncoding saved = state_.pathKey;
  state_.pathKey.pushMove(move);
  state::makeUnmakeMove<P>(state_.state, move, callback);
  state_.pathKey = saved;
}

// Undoes the pass of D made before the threats were examined, turn and path entry both, so D can
// move again; each call is paired with restorePass<D> before the routine returns.
template <class Eval, class Trace>
template <Player D>
void QuiescenceSearch<Eval, Trace>::liftPass() {
  state_.state.changeTurn();
  state_.popPath();
}

template <class Eval, class Trace>
template <Player D>
void QuiescenceSearch<Eval, Trace>::restorePass() {
  state_.pushPath(Move::makePass(D));
  state_.state.changeTurn();
}

// Lets the opponent move twice, by way of a pass, to find its two strongest threats t1 and t2. The
// static value is then lowered by a sixth of its gap to t1 and by half its gap to t2 (the whole
// gap at depth 0), and the worse of the two for P is returned with its lowest bit cleared.
template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::staticValueWithThreats(Eval& eval, int alpha, ThreatRecord& t1, ThreatRecord& t2) {
  using namespace quiescence_values;
  const int value = EvalOps::value(eval);
  if (!better<P>(value, alpha)) return value;
  const int j = depth() > 0 ? 2 : 1;
  const std::int64_t v = value;
  const auto [threshold1, threshold2] = threatThresholds<P>(value, alpha, depth());
  // A threat must beat these values to be recorded, so with no threat found both formulas below
  // give the static value back.
  t1.value = value;
  t2.value = value;
  // The pass needs one more ply of the search state; the last ply has none, and the threats
  // are then not looked at.
  if (state_.curDepth() < SearchState2Core::MAX_PLY) {
    const Move pass = Move::makePass(P);
    state_.pushPath(pass);
    state::makeUnmakeMove<P>(state_.state, pass,
                             [&](Position) { examineThreatsAgainst<P>(t1, t2, threshold1, threshold2, eval); });
    state_.popPath();
  }

  // Both threats the same capture of a rook or bishop on P's home ranks: the piece is lost.
  const Position target = t1.move.to();
  if (t1.move == t2.move && !target.isPieceStand()) {
    const Ptype kind = state_.state.boardWord(target).ptype();
    if ((kind == ROOK || kind == BISHOP) && target.isPromotionZone(alt(P))) return t1.value;
  }
  // Example for BLACK above depth 0: v = 600, t1.value = 0 and t2.value = 302 give first = 600 -
  // 600/6 = 500 and second = 600 - 298/2 = 451; the smaller, 451, becomes 450 once its lowest bit
  // is cleared.
  const std::int64_t first = v - (v - t1.value) / 6;
  const std::int64_t second = v - (v - t2.value) / j;
  const std::int64_t worse = P == BLACK ? std::min(first, second) : std::max(first, second);
  return static_cast<int>(worse) & ~1;
}

// Alpha is the far bound against the side to move, so the threats are skipped only for a value at
// or beyond that bound; both records start with no move.
template <class Eval, class Trace>
int QuiescenceSearch<Eval, Trace>::staticValueWithThreats(Eval& eval) {
  ThreatRecord t1;
  ThreatRecord t2;
  t1.move = t2.move = MOVE_INVALID;
  if (state_.state.turn() == BLACK)
    return staticValueWithThreats<BLACK>(eval, -quiescence_values::WINDOW_BOUND, t1, t2);
  return staticValueWithThreats<WHITE>(eval, quiescence_values::WINDOW_BOUND, t1, t2);
}

// Runs with the pass made, O to move: O's captures of P's pieces from rooks down to lances, then
// its rook, bishop and pawn promotions, then pawn captures. The first routine that reports a
// record past its threshold ends the examination.
template <class Eval, class Trace>
template <Player P>
void QuiescenceSearch<Eval, Trace>::examineThreatsAgainst(ThreatRecord& t1, ThreatRecord& t2, int threshold1,
                                                          int threshold2, Eval& eval) {
  constexpr Player O = alt(P);
  const state::NumEffectState& s = state_.state;
  MoveVector moves;
  // The captures of P's pieces of one range that O attacks (and P does not defend, when asked).
  auto captures = [&](PieceNumberRange range, bool undefendedOnly) {
    PieceMask targets = s.onBoardMask(P) & s.effectedMask(O) & PieceMask(range.bits());
    if (undefendedOnly) targets = targets - s.effectedMask(P);
    while (targets.any()) {
      const int number = targets.takeOneBit();
      moves.clear();
      {
        move_generation::MoveStore store(moves);
        move_generation::generateMovesToSquare<O>(s, s.pieceWord(number).square(), store);
      }
      state::sortMovesByMoverValue(moves);
      if (evaluateCaptureThreat<O>(moves, t2, t1, threshold1, threshold2, eval)) return true;
    }
    return false;
  };
  auto promotions = [&]<Ptype T>() {
    moves.clear();
    {
      move_generation::MoveStore store(moves);
      move_generation::generatePromotions<O, T>(s, store);
    }
    return evaluatePromotionThreats<O>(moves, t2, t1, threshold1, threshold2, eval);
  };
  if (captures(ROOK_NUMBER_RANGE, false) || captures(BISHOP_NUMBER_RANGE, false) ||
      captures(GOLD_NUMBER_RANGE, false) || captures(SILVER_NUMBER_RANGE, false) ||
      captures(KNIGHT_NUMBER_RANGE, true) || captures(LANCE_NUMBER_RANGE, true))
    return;
  if (promotions.template operator()<ROOK>() || promotions.template operator()<BISHOP>() ||
      promotions.template operator()<PAWN>())
    return;
  // Pawns only near the horizon: the pass counts as a ply here.
  if (remainingDepth() > 2 || depthLimit_ <= 2) captures(PAWN_NUMBER_RANGE, true);
}

// A move without a positive exchange value, or bearing on neither king's block, is worth the
// static value plus the scaled exchange value; any other move is made on a copy of the evaluation
// and the defender's take-back is searched.
template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::threatMoveValue(Move move, const ThreatRecord& t1, const ThreatRecord& t2,
                                                   int threshold1, int threshold2, Eval& eval) {
  using namespace quiescence_values;
  constexpr Player D = alt(P);
  const state::NumEffectState& s = state_.state;
  const int see = eval::computeSee(s, move, EvalOps::pins(eval, P), EvalOps::pins(eval, D));
  const bool searched =
      see > 0 && (bearsOnKingBlock(s, move.ptypeO(), move.to(), s.kingSquareOf(D)) ||
                  (move.isCapture() && bearsOnKingBlock(s, move.capturePtypeO(), move.to(), s.kingSquareOf(P))));
  if (!searched) return addScaled<P>(EvalOps::value(eval), see, EvalOps::seeScale());
  // The copy was never told of the defender's pass: after P's move the learned evaluation
  // believes P is to move again. Kept as the search has always valued threats; correcting it
  // would change every threatened value.
  Eval copy = eval;
  // While the first threat falls short of threshold2, a new threat decides the node only by
  // passing threshold1, so the search need look no further than that; otherwise passing threshold2
  // suffices.
  const int beta = better<P>(threshold2, t1.value) ? threshold1 : threshold2;
  int value = 0;
  TakeBackValueCallback<Eval, Trace> callback{{&value, t2.value + step<P>(), beta, move, this, &copy}};
  makeWithPathKey<P>(move, callback);
  return value;
}

// Files the first capture that is no loss for P as first or second threat. A new first threat that
// takes a rook or bishop, or any piece within two plies of the start, is then checked against the
// defender's escapes and filed again as second threat with its value after the best escape.
template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::evaluateCaptureThreat(const MoveVector& moves, ThreatRecord& t2, ThreatRecord& t1,
                                                          int threshold1, int threshold2, Eval& eval) {
  using namespace quiescence_values;
  constexpr Player D = alt(P);
  const int previousSecond = t2.value;
  int threat = 0;
  Move threatMove = MOVE_INVALID;
  for (const Move m : moves) {
    const int value = threatMoveValue<P>(m, t1, t2, threshold1, threshold2, eval);
    if (isLoss<P>(value)) continue;
    threat = value;
    threatMove = m;
    break;
  }
  if (threatMove == MOVE_INVALID || !better<P>(threat, previousSecond)) return false;
  if (better<P>(t1.value, threat)) {
    t2 = ThreatRecord{threat, threatMove};
    return better<P>(threat, threshold2);
  }
  const int previousFirst = t1.value;
  t2 = t1;
  t1 = ThreatRecord{threat, threatMove};
  if (better<P>(threat, threshold1) || better<P>(t2.value, threshold2)) return true;
  if (threat == previousFirst) return false;

  const Move first = moves[0];
  if (depth() > 2 && !quiescence_threats::isRookOrBishop(first.capturePtype())) return false;
  // Can the threatened piece run away? The defender moves again for this.
  liftPass<D>();
  int remaining = threat;
  // At depth 0 no escape is tried: remaining stays at the threat, strictly better for P than the
  // old first threat now in t2, so the capture fills both records.
  if (depth() > 0) {
    MoveVector escapes;
    // A safe escape voids the second filing; the escapes left in the list are each searched below.
    if (QuiescenceMoveGenerator<D>::hasSafeEscape(state_.state, state_.state.boardWord(first.to()), escapes)) {
      restorePass<D>();
      return false;
    }
    for (const Move escape : escapes) {
      Eval copy = eval;
      int value = 0;
      const int alpha = remaining + step<D>();
      const int beta = t2.value + step<P>();
      // A rook or bishop escape also meets a move onto the square it left, through
      // takeBackAfterMove.
      if (quiescence_threats::isRookOrBishop(escape.ptype())) {
        TakeBackAfterMoveCallback<Eval, Trace> callback{{&value, alpha, beta, escape, this, &copy}};
        makeWithPathKey<D>(escape, callback);
      } else {
        TakeBackValueCallback<Eval, Trace> callback{{&value, alpha, beta, escape, this, &copy}};
        makeWithPathKey<D>(escape, callback);
      }
      // Once remaining no longer beats t2.value for P, the capture can change no record, so the
      // other escapes are skipped.
      if (!better<D>(value, remaining)) continue;
      remaining = value;
      if (!better<P>(value, t2.value)) break;
    }
  }
  bool decided = false;
  if (better<P>(remaining, t2.value)) {
    // If threatMove was moves[0], t1 and t2 now hold the same move, the case
    // staticValueWithThreats tests for a lost rook or bishop.
    t2 = ThreatRecord{remaining, first};
    decided = better<P>(remaining, threshold2);
  }
  restorePass<D>();
  return decided;
}

// Values each promotion whose square the defender covers no more often than P, filing every one
// that beats the last one filed. If the last took first place outright and no defender move can
// attack the square of moves[0], that move is filed as second threat with the last value.
template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::evaluatePromotionThreats(const MoveVector& moves, ThreatRecord& t2,
                                                             ThreatRecord& t1, int threshold1, int threshold2,
                                                             Eval& eval) {
  using namespace quiescence_values;
  constexpr Player D = alt(P);
  if (moves.empty()) return false;
  const state::NumEffectState& s = state_.state;
  int last = t2.value;
  for (const Move m : moves) {
    if (s.countEffect(D, m.to()) > s.countEffect(P, m.to())) continue;
    const int value = threatMoveValue<P>(m, t1, t2, threshold1, threshold2, eval);
    if (isLoss<P>(value) || !better<P>(value, last)) continue;
    if (better<P>(t1.value, value)) {
      t2 = ThreatRecord{value, m};
      if (better<P>(value, threshold2)) return true;
    } else {
      t2 = t1;
      t1 = ThreatRecord{value, m};
      if (better<P>(value, threshold1) || better<P>(t2.value, threshold2)) return true;
    }
    last = value;
  }
  if (!better<P>(last, t2.value)) return false;
  // Can the defender bring a piece to bear on the promotion square?
  const Move first = moves[0];
  liftPass<D>();
  MoveVector defenders;
  move_generation::generateMovesAttackingSquare<D>(state_.state, first.to(), defenders);
  bool decided = false;
  if (defenders.empty()) {
    t2 = ThreatRecord{last, first};
    decided = better<P>(last, threshold2);
  }
  restorePass<D>();
  return decided;
}

// P moves after the defender's lastMove. Unless the take-back value already passes beta or
// lastMove was a drop, the first legal P move onto the square lastMove left is also valued: the
// moved piece counts as won when it then has no safe escape, plus a promotion's worth when a P
// rook bears on the mover's starting square. The better value for P is returned.
template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::takeBackAfterMove(int alpha, int beta, Eval& eval, Move lastMove) {
  using namespace quiescence_values;
  constexpr Player D = alt(P);
  const int takeBack = takeBackValue<P>(alpha, beta, eval, lastMove);
  if (better<P>(takeBack, beta) || lastMove.from().isPieceStand()) return takeBack;
  state::NumEffectState& s = state_.state;
  const Position vacated = lastMove.from();
  MoveVector moves;
  {
    move_generation::MoveStore store(moves);
    move_generation::generateMovesToSquare<P>(s, vacated, store);
  }
  state::sortMovesByMoverValue(moves);
  const Piece target = s.boardWord(lastMove.to());
  for (const Move m : moves) {
    Eval copy = eval;
    SafeEscapeCallback<Eval> callback{&s, &copy, target, false, false, m};
    makeWithPathKey<P>(m, callback);
    if (callback.illegal) continue;
    int value = EvalOps::value(copy);
    if (!callback.escapeFound) value += EvalOps::captureValue(lastMove.ptypeO());
    // P's rook behind the mover gets the file: it threatens to promote.
    if ((s.attackersOf(P, m.from()) & PieceMask(ROOK_NUMBER_RANGE.bits())).any())
      value += EvalOps::captureValue(newPtypeO(D, PROOK)) - EvalOps::captureValue(newPtypeO(D, ROOK));
    return best<P>(takeBack, value);
  }
  return takeBack;
}

// Updates the copy of the evaluation with the escape, then passes c.beta as alpha and c.alpha as
// beta for the side now to move, turning the window around.
template <class Eval, class Trace>
void TakeBackAfterMoveCallback<Eval, Trace>::operator()(Position) const {
  const ReplyCallbackFields<Eval, Trace>& c = *this;
  const state::NumEffectState& s = c.searcher->state();
  QuiescenceEval<Eval>::update(*c.eval, s, c.move);
  *c.result = s.turn() == BLACK ? c.searcher->template takeBackAfterMove<BLACK>(c.beta, c.alpha, *c.eval, c.move)
                                : c.searcher->template takeBackAfterMove<WHITE>(c.beta, c.alpha, *c.eval, c.move);
}

// A move leaving its own king attacked is only marked illegal; otherwise the evaluation copy is
// updated and escapeFound says whether the opponent's watched piece has a safe escape.
template <class Eval>
void SafeEscapeCallback<Eval>::operator()(Position) {
  const Player mover = move.player();
  const Position king = state->kingSquareOf(mover);
  if (!king.isPieceStand() && state->hasEffectAt(alt(mover), king)) {
    illegal = true;
    return;
  }
  QuiescenceEval<Eval>::update(*eval, *state, move);
  move_generation::MoveVector unsafe;
  if (mover == BLACK)
    escapeFound = QuiescenceMoveGenerator<WHITE>::hasSafeEscape(*state, watched, unsafe);
  else
    escapeFound = QuiescenceMoveGenerator<BLACK>::hasSafeEscape(*state, watched, unsafe);
}

}  // namespace zuk::search

#endif

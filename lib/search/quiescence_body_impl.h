// The quiescence node body. Included only by quiescence_node_impl.h.
#ifndef ZUK_SEARCH_QUIESCENCE_BODY_IMPL_H
#define ZUK_SEARCH_QUIESCENCE_BODY_IMPL_H

#include "search/quiescence_node_impl.h"

namespace zuk::search {

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::threatenedValue(Eval& eval) {
  // Shifts the static value against P by a fixed amount, for nodes where P faces a mate threat.
  return EvalOps::value(eval) - quiescence_values::step<P>() * quiescence_values::THREATMATE_SHIFT;
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::searchWithoutRecord(SimpleHashRecord*, int alpha, int beta, Eval& eval,
                                                       Move lastMove, int additionalDepth, int& pendingUpdate) {
  using namespace quiescence_values;
  using namespace quiescence_node;
  constexpr Player O = alt(P);
  // Kept so that lateMateSearch can size its budget from the nodes this node itself spent.
  const int startNodes = nodeCount_;
  int best = mateLossValue<P>();
  state::NumEffectState& s = state_.state;
  // The evaluation follows lastMove only once the node is entered; zeroing the flag keeps it from
  // being applied twice.
  if (pendingUpdate) {
    EvalOps::update(eval, s, lastMove);
    pendingUpdate = 0;
  }
  // The per-ply arrays end at the last ply: a node there takes the quiet value, moves unmade.
  if (state_.curDepth() >= SearchState2Core::MAX_PLY) return takeBackValue<P>(alpha, beta, eval, lastMove);
  const Position king = s.kingSquareOf(P);
  // With no king on the board there is no check to test. When in check, the node searches every
  // escape and never stands pat.
  if (!king.isPieceStand() && s.hasEffectAt(O, king))
    return searchInCheck<P>(nullptr, best, alpha, beta, eval, lastMove, additionalDepth);

  const int r = remainingDepth();
  Move mate = MOVE_INVALID;
  // Close to the horizon only a one-move mate is tried. With more depth left, a fixed-depth attack
  // with depth argument 2 is run.
  if (r <= 4) {
    if (checkmate::ImmediateCheckmate::findCheckmateMove<P>(s, state::King8Info(s.king8Info(O)), s.kingSquareOf(O),
                                                            mate))
      return mateValue<P>();
  } else {
    checkmate::FixedDepthSearcher searcher(s);
    PieceStand unused;
    if (searcher.attack<P>(2, mate, unused).isProven()) return mateValue<P>();
  }

  // The depth gate: FINAL, TAKEBACK (stand on the take-back value) or MAIN.
  const int e = std::min(additionalDepth, 2);
  const bool lastExists = exists(lastMove);
  const bool lastCaptured = lastExists && lastMove.isCapture();
  const bool lastKing = lastExists && lastMove.ptype() == KING;
  enum { FINAL, TAKEBACK, MAIN } branch;
  if (r + e <= -2)
    branch = FINAL;
  else if (r > 0)
    branch = MAIN;
  else if (additionalDepth == 0)
    branch = FINAL;
  else if (lastKing && !lastCaptured)
    branch = TAKEBACK;
  else if (r + additionalDepth <= 0)
    branch = FINAL;
  else if (!lastCaptured || lastKing)
    branch = TAKEBACK;
  else
    branch = FINAL;
  trace_.stage(depth(), branch == FINAL      ? QuiescenceStage::FINAL_VALUE
                        : branch == TAKEBACK ? QuiescenceStage::TAKE_BACK_STAND
                                             : QuiescenceStage::MAIN_STAND);
  if (branch == FINAL) return quietValue<P>(alpha, beta, eval, lastMove);

  const int alpha0 = alpha;
  int stand = branch == TAKEBACK ? takeBackValue<P>(alpha, beta, eval, lastMove)
                                 : mainStandValue<P>(alpha0, beta, eval, lastMove);
  // The mask assumes EVAL_NOISE_TABLE_SIZE is a power of two.
  if (LibraryConfig::evaluationNoisePercent() != 0)
    stand += evalNoiseTable[currentKey()[1] & (EVAL_NOISE_TABLE_SIZE - 1)];
  // A tie also raises best. Moving alpha one step past stand narrows the window for the children.
  // A stand beyond beta cuts off at once.
  if (atLeast<P>(stand, best)) {
    best = stand;
    if (better<P>(stand, alpha)) {
      alpha = stand + step<P>();
      if (better<P>(stand, beta)) return stand;
    }
  }
  if (examineStages<P>(best, alpha, alpha0, beta, eval, lastMove, additionalDepth)) return best;
  // A null-window node skips the late mate search.
  if (alpha0 == beta) return best;
  return lateMateSearch<P>(best, startNodes, eval, lastMove);
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::searchInCheck(SimpleHashRecord* record, int best, int alpha, int beta, Eval& eval,
                                                 Move lastMove, int additionalDepth) {
  using namespace quiescence_node;
  // A long exchange continues: a rook taken by something else, or a fourth move onto one square.
  if (exists(lastMove) && (lastMove.capturePtype() == ROOK || lastMove.capturePtype() == PROOK) &&
      unpromote(lastMove.ptype()) != ROOK)
    ++additionalDepth;
  else if (fourthMoveOntoOneSquare(state_.path))
    ++additionalDepth;
  MoveVector moves;
  QuiescenceMoveGenerator<P>::escapeKing(state_.state, moves);
  // Captures lead the escape order.
  capturesFirst(moves);
  examineWith<P>(record, best, moves, alpha, beta, eval, additionalDepth, MoveFilter::NONE, Position::STAND());
  return best;
}

template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::dragonRaid(Move lastMove) const {
  const state::NumEffectState& s = state_.state;
  const Position king = s.kingSquareOf(P);
  const Position to = lastMove.to();
  // True when the opponent's dragon just took a gold or silver on P's king's rank or file, within
  // two squares. With the king on x = 5, a capture on the same rank at x = 7 qualifies, but one at
  // x = 8 does not.
  return quiescence_node::exists(lastMove) && lastMove.ptypeO() == newPtypeO(alt(P), PROOK) &&
         (lastMove.capturePtype() == GOLD || lastMove.capturePtype() == SILVER) && !king.isPieceStand() &&
         ((to.y() == king.y() && std::abs(to.x() - king.x()) <= 2) ||
          (to.x() == king.x() && std::abs(to.y() - king.y()) <= 2));
}

template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::findThreatmate(QuiescenceRecord& q, int budget, bool fixedDepthOnce, Move& threat) {
  constexpr Player O = alt(P);
  state::NumEffectState& s = state_.state;
  int granted = 0;
  // Only the increase over what was already read is granted. With 20 read, budget 50 grants 30 and
  // records 50; a later call with 20 grants nothing.
  if (budget - q.threatmate_read > 0) {
    granted = budget - q.threatmate_read;
    q.threatmate_read = budget;
  }
  // O moves twice: P passes, and the search asks whether O then mates.
  s.changeTurn();
  bool win = state_.checkmateSearcher && state_.checkmateSearcher->template isWinningState<O>(
                                             granted, s, currentKey().newHashWithMove(Move::makePass(P)),
                                             checkmate::PathEncoding(O), threat, Move::makePass(P));
  // The fixed-depth fallback runs at most once per record: raising the read count to 2 keeps it
  // from repeating.
  if (!win && fixedDepthOnce && q.threatmate_read <= 1) {
    q.threatmate_read = 2;
    checkmate::FixedDepthSearcher searcher(s);
    PieceStand unused;
    win = searcher.attack<O>(2, threat, unused).isProven();
  }
  s.changeTurn();
  return win;
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::storeThreatmate(QuiescenceRecord& q, Eval& eval, Move threat) {
  const int stand = threatenedValue<P>(eval);
  // The verdict is stored for P together with O's mating move. The threatened value becomes the
  // static value, and both threat entries are cleared.
  q.threatmate.setStatus(P, THREATMATE);
  q.threatmate.threatmate_move[playerToIndex(P)] = threat;
  q.static_value = stand;
  q.threat1 = q.threat2 = ThreatRecord{0, MOVE_INVALID};
  q.static_value_type = 2;
  q.static_value_depth = 127;
  return stand;
}

template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::quickFailHigh(Eval& eval, int alpha, int beta, int& estimate) {
  using namespace quiescence_values;
  const int value = EvalOps::value(eval);
  // Only a value already beyond alpha can fail high this way.
  if (!better<P>(value, alpha)) return false;
  // Even a gold and the piece now attacked lost, the node is above beta.
  std::int64_t sum = std::int64_t{value} + EvalOps::captureValue(newPtypeO(P, GOLD));
  const Piece threatened = state_.state.findThreatenedPiece(P);
  if (threatened.isPiece()) sum += EvalOps::captureValue(threatened.ptypeO());
  estimate = static_cast<int>(std::clamp<std::int64_t>(sum, -WINDOW_BOUND, WINDOW_BOUND));
  return better<P>(estimate, beta);
}

template <class Eval, class Trace>
template <Player P>
bool QuiescenceSearch<Eval, Trace>::farBelowAlpha(Eval& eval, int alpha, int remaining) {
  // Example: remaining 1 gives (100 + 1100) / 200 = 6 pawn values. The value improved by that
  // margin for P is still compared against alpha.
  const std::int64_t margin =
      std::int64_t{100 * remaining + 1100} * std::abs(EvalOps::captureValue(newPtypeO(alt(P), PAWN))) / 200;
  const std::int64_t improved = EvalOps::value(eval) + quiescence_values::step<P>() * margin;
  return P == BLACK ? improved < alpha : improved > alpha;
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::mainStandValue(int alpha0, int beta, Eval& eval, Move lastMove) {
  using namespace quiescence_values;
  constexpr Player O = alt(P);
  if (alpha0 != beta) {
    // A dragon that took a gold or silver next to P's king may be threatening mate: a small
    // search for it, with the budget kept in a record.
    SimpleHashRecord* record = dragonRaid<P>(lastMove) ? allocateIntoSlot(400) : nullptr;
    if (record && state_.checkmateSearcher) {
      QuiescenceRecord& q = record->qrecord;
      const ThreatmateState own = q.threatmate.statusOf(P);
      Move threat = MOVE_INVALID;
      // P's status is already THREATMATE or MAYBE_THREATMATE: budget 50, else 20.
      if (findThreatmate<P>(q, own == THREATMATE || own == MAYBE_THREATMATE ? 50 : 20, false, threat))
        return storeThreatmate<P>(q, eval, threat);
    }
  } else {
    const SimpleHashRecord* parent = parentRecord();
    // In a null-window node, a parent record marked CHECK_AFTER_THREATMATE makes the node take the
    // threatened value.
    if (parent && parent->qrecord.threatmate.statusOf(P) == CHECK_AFTER_THREATMATE) return threatenedValue<P>(eval);
  }
  Move mate = MOVE_INVALID;
  // O mating in one move gives the threatened value, whatever the window.
  if (checkmate::ImmediateCheckmate::hasCheckmateMoveWithBest<O>(state_.state, mate)) return threatenedValue<P>(eval);
  int estimate = 0;
  // The quick fail-high estimate is tried only in null-window nodes.
  if (alpha0 == beta && quickFailHigh<P>(eval, alpha0, beta, estimate)) return estimate;
  ThreatRecord t1{0, MOVE_INVALID};
  ThreatRecord t2{0, MOVE_INVALID};
  return staticValueWithThreats<P>(eval, alpha0, t1, t2);
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::lateMateSearch(int best, int startNodes, Eval& eval, Move lastMove) {
  using namespace quiescence_values;
  // Runs only when best lies below a win by king capture for P.
  if (!better<P>(EvalOps::captureValue(newPtypeO(P, KING)), best)) return best;
  trace_.stage(depth(), QuiescenceStage::LATE_MATE_SEARCH);
  state::NumEffectState& s = state_.state;
  // Half the nodes spent since entry, at least 200: 1000 nodes give 500, and 300 give 200.
  const int budget = std::max((nodeCount_ - startNodes) / 2, 200);
  SimpleHashRecord* record = allocateIntoSlot(400);
  Move mate = MOVE_INVALID;
  bool win;
  if (record && state_.checkmateSearcher) {
    QuiescenceRecord& q = record->qrecord;
    int granted = 0;
    if (budget - q.checkmate_read > 0) {
      granted = budget - q.checkmate_read;
      q.checkmate_read = budget;
    }
    win =
        state_.checkmateSearcher->template isWinningState<P>(granted, s, currentKey(), state_.pathKey, mate, lastMove);
  } else {
    checkmate::FixedDepthSearcher searcher(s);
    PieceStand unused;
    win = searcher.attack<P>(2, mate, unused).isProven();
  }
  if (!win) return best;
  // A win found without a record retries the allocation. If that fails too, the mate value is
  // returned without being stored.
  if (!record) record = allocateIntoSlot(400);
  if (!record) return quiescence_node::mateValue<P>();
  if (quiescence_node::exists(mate)) record->qrecord.addBestMove(mate);
  // The mate is stored as a lower bound at the deepest depth value, with its move when one exists.
  record->qrecord.lower_bound = quiescence_node::mateValue<P>();
  record->qrecord.lower_depth = 127;
  return quiescence_node::mateValue<P>();
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::quietValue(int alpha, int beta, Eval& eval, Move lastMove) {
  constexpr Player O = alt(P);
  const state::NumEffectState& s = state_.state;
  const Position king = s.kingSquareOf(P);
  // Only at the last stage of progress16, and only when a last move exists and P has a king on the
  // board.
  if (EvalOps::progress16(eval) == 15 && quiescence_node::exists(lastMove) && !king.isPieceStand()) {
    const Position to = lastMove.to();
    // At depth 1 the test is coarse: a capture, a rook or bishop move, or a Manhattan distance
    // below 8 from P's king. Deeper nodes use bearsOnKingBlock.
    const bool near = state_.curDepth() == 1
                          ? lastMove.isCapture() || quiescence_node::isRookOrBishop(lastMove.ptype()) ||
                                std::abs(to.x() - king.x()) + std::abs(to.y() - king.y()) < 8
                          : bearsOnKingBlock(s, lastMove.ptypeO(), to, king);
    if (near && checkmate::ImmediateCheckmate::hasCheckmateMove<O>(s)) return threatenedValue<P>(eval);
  }
  return takeBackValue<P>(alpha, beta, eval, lastMove);
}

}  // namespace zuk::search

#include "search/quiescence_record_body_impl.h"
#include "search/quiescence_stages_impl.h"

#endif

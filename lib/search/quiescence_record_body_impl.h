// The quiescence node body with a table record. Included only by quiescence_body_impl.h.
#ifndef ZUK_SEARCH_QUIESCENCE_RECORD_BODY_IMPL_H
#define ZUK_SEARCH_QUIESCENCE_RECORD_BODY_IMPL_H

#include "search/quiescence_body_impl.h"

namespace zuk::search {

namespace quiescence_node {

// A stored depth holds at any remaining depth above 125, on a null window also at r or more.
inline bool usableDepth(int stored, int remaining, bool nullWindow) {
  return stored > 125 || (nullWindow && stored >= remaining);
}

// A proven mate of the side to move: its move first, the bound proven.
template <Player P>
void storeMate(QuiescenceRecord& record, Move mate) {
  if (exists(mate)) record.addBestMove(mate);
  record.lower_bound = mateValue<P>();
  record.lower_depth = 127;
}

}  // namespace quiescence_node

template <class Eval, class Trace>
void QuiescenceSearch<Eval, Trace>::mergeMoves(QuiescenceRecord& record, const MoveVector& moves) {
  Move old[QuiescenceRecord::BEST_MOVE_SLOTS];
  std::copy(std::begin(record.best_moves), std::end(record.best_moves), old);
  std::fill(std::begin(record.best_moves), std::end(record.best_moves), MOVE_INVALID);
  int filled = 0;
  auto add = [&](Move m) {
    if (filled == QuiescenceRecord::BEST_MOVE_SLOTS) return;
    if (std::find(record.best_moves, record.best_moves + filled, m) != record.best_moves + filled) return;
    record.best_moves[filled++] = m;
  };
  if (quiescence_node::exists(old[0])) add(old[0]);
  for (const Move m : moves) add(m);
  for (int i = 1; i < QuiescenceRecord::BEST_MOVE_SLOTS && quiescence_node::exists(old[i]); ++i) add(old[i]);
}

template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::searchWithRecord(SimpleHashRecord* record, int alpha, int beta, Eval& eval,
                                                    Move lastMove, int additionalDepth, int& pendingUpdate) {
  using namespace quiescence_values;
  using namespace quiescence_node;
  constexpr Player O = alt(P);
  state::NumEffectState& s = state_.state;
  QuiescenceRecord& q = record->qrecord;
  const int startNodes = nodeCount_;
  const int r = remainingDepth();
  const bool nullWindow = alpha == beta;
  int best = mateLossValue<P>();
  auto updateEval = [&] {
    if (!pendingUpdate) return;
    EvalOps::update(eval, s, lastMove);
    pendingUpdate = 0;
  };
  if (usableDepth(q.lower_depth, r, nullWindow) && atLeast<P>(q.lower_bound, mateLossValue<P>())) {
    best = q.lower_bound;
    if (better<P>(q.lower_bound, alpha)) {
      alpha = q.lower_bound + step<P>();
      if (better<P>(q.lower_bound, beta)) return q.lower_bound;
    }
  }
  updateEval();
  // The per-ply arrays end at the last ply: a node there takes the quiet value, moves unmade.
  if (state_.curDepth() >= SearchState2Core::MAX_PLY) return takeBackValue<P>(alpha, beta, eval, lastMove);
  if (!nullWindow) {
    Move mate = MOVE_INVALID;
    bool win = state_.checkmateSearcher &&
               state_.checkmateSearcher->template isWinningState<P>(0, s, currentKey(), state_.pathKey, mate, lastMove);
    if (!win && q.threatmate.statusOf(O) == MAY_HAVE_CHECKMATE) {
      checkmate::FixedDepthSearcher searcher(s);
      PieceStand unused;
      win = searcher.attack<P>(2, mate, unused).isProven();
    }
    if (win) {
      storeMate<P>(q, mate);
      return mateValue<P>();
    }
  }
  if (usableDepth(q.upper_depth, r, nullWindow) && better<P>(beta, q.upper_bound)) {
    if (better<P>(alpha, q.upper_bound)) return q.upper_bound;
    beta = q.upper_bound - step<P>();
  }
  auto writeUpper = [&] {
    if (!atLeast<P>(best, beta) && r >= q.upper_depth) {
      q.upper_bound = best;
      q.upper_depth = static_cast<std::int8_t>(r);
    }
    return best;
  };
  const Position king = s.kingSquareOf(P);
  if (!king.isPieceStand() && s.hasEffectAt(O, king)) {
    best = searchInCheck<P>(record, best, alpha, beta, eval, lastMove, additionalDepth);
    return writeUpper();
  }
  Move mate = MOVE_INVALID;
  bool ownMate;
  if (r <= 4) {
    ownMate = checkmate::ImmediateCheckmate::findCheckmateMove<P>(s, state::King8Info(s.king8Info(O)),
                                                                  s.kingSquareOf(O), mate);
  } else {
    checkmate::FixedDepthSearcher searcher(s);
    PieceStand unused;
    ownMate = searcher.attack<P>(2, mate, unused).isProven();
  }
  if (ownMate) {
    storeMate<P>(q, mate);
    return mateValue<P>();
  }
  if (r <= 0) {
    const ThreatmateState own = q.threatmate.statusOf(P);
    if (own == THREATMATE || own == MAYBE_THREATMATE) return threatenedValue<P>(eval);
    // The value with a threat by P.
    if (q.threatmate.statusOf(O) == MAY_HAVE_CHECKMATE) return threatenedValue<O>(eval);
  }

  // The horizon: the quiet value, the take-back value as stand value, or the full stand value.
  const int a = std::min(additionalDepth, 2);
  const bool lastExists = exists(lastMove);
  const bool lastCaptured = lastExists && lastMove.isCapture();
  const bool lastKing = lastExists && lastMove.ptype() == KING;
  enum { END, TAKEBACK, STAND } branch;
  if (r + a <= -2 || (r <= 0 && additionalDepth == 0))
    branch = END;
  else if (lastKing && !lastCaptured)
    branch = r > 0 ? STAND : TAKEBACK;
  else if (r + additionalDepth <= 0)
    branch = END;
  else if (r <= 0)
    branch = !lastCaptured || lastKing ? TAKEBACK : END;
  else
    branch = STAND;
  trace_.stage(depth(), branch == END        ? QuiescenceStage::FINAL_VALUE
                        : branch == TAKEBACK ? QuiescenceStage::TAKE_BACK_STAND
                                             : QuiescenceStage::MAIN_STAND);
  if (branch == END) return quietValue<P>(alpha, beta, eval, lastMove);
  int stand = branch == TAKEBACK ? takeBackValue<P>(alpha, beta, eval, lastMove)
                                 : recordStandValue<P>(record, alpha, beta, eval, lastMove);
  if (LibraryConfig::evaluationNoisePercent() != 0)
    stand += evalNoiseTable[currentKey()[1] & (EVAL_NOISE_TABLE_SIZE - 1)];
  if (atLeast<P>(stand, best)) {
    best = stand;
    if (better<P>(stand, alpha)) {
      alpha = stand + step<P>();
      if (r >= q.lower_depth) {
        q.lower_bound = stand;
        q.lower_depth = static_cast<std::int8_t>(r);
      }
      if (better<P>(best, beta)) return best;
    }
  }
  if (examineRecordStages<P>(record, best, alpha, beta, eval, lastMove, additionalDepth)) return best;
  if (!nullWindow) {
    const int mateFound = recordLateMate<P>(record, best, startNodes, eval, lastMove);
    if (mateFound != best) return mateFound;
  }
  return writeUpper();
}

// The stand value of a node with depth left: the mate threat against P (searched with the
// record's budget on a wide window, or known from the record), else the static value with
// threats, stored for later visits; a null window reuses a stored one.
template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::recordStandValue(SimpleHashRecord* record, int alpha, int beta, Eval& eval,
                                                    Move lastMove) {
  using namespace quiescence_values;
  constexpr Player O = alt(P);
  QuiescenceRecord& q = record->qrecord;
  const int r = remainingDepth();
  const ThreatmateState own = q.threatmate.statusOf(P);
  const bool threatened = own == THREATMATE || own == MAYBE_THREATMATE;
  if (alpha != beta) {
    Move threat = MOVE_INVALID;
    const int budget = threatened ? 50 : dragonRaid<P>(lastMove) ? 20 : 0;
    if (findThreatmate<P>(q, budget, true, threat)) return storeThreatmate<P>(q, eval, threat);
  } else {
    const SimpleHashRecord* parent = parentRecord();
    if (threatened || (parent && parent->qrecord.threatmate.statusOf(P) == CHECK_AFTER_THREATMATE))
      return threatenedValue<P>(eval);
    if (q.static_value_type != 0 &&
        (better<P>(alpha, q.static_value) || (q.static_value_type == 2 && r <= q.static_value_depth)))
      return q.static_value;
  }
  Move mate = MOVE_INVALID;
  if (checkmate::ImmediateCheckmate::hasCheckmateMoveWithBest<O>(state_.state, mate))
    return storeThreatmate<P>(q, eval, mate);
  int estimate = 0;
  if (alpha == beta && quickFailHigh<P>(eval, alpha, beta, estimate)) return estimate;
  ThreatRecord t1{0, MOVE_INVALID};
  ThreatRecord t2{0, MOVE_INVALID};
  const int stand = staticValueWithThreats<P>(eval, alpha, t1, t2);
  q.static_value = stand;
  q.threat1 = t1;
  q.threat2 = t2;
  q.static_value_type = quiescence_node::atLeast<P>(stand, alpha) ? 2 : 1;
  q.static_value_depth = static_cast<std::int8_t>(r);
  return stand;
}

// The late mate search of a node with a record, on a wide window: when P stands lost, or after
// a chain of checks that answered a mate threat; the budget accumulates in the record. Returns
// P's mate value when one is found, else best.
template <class Eval, class Trace>
template <Player P>
int QuiescenceSearch<Eval, Trace>::recordLateMate(SimpleHashRecord* record, int best, int startNodes, Eval& eval,
                                                  Move lastMove) {
  using namespace quiescence_values;
  constexpr Player O = alt(P);
  if (!state_.checkmateSearcher) return best;
  QuiescenceRecord& q = record->qrecord;
  const int half = (nodeCount_ - startNodes) / 2;
  int budget;
  if (better<P>(EvalOps::captureValue(newPtypeO(P, KING)), best)) {
    budget = std::max(half, 200);
  } else {
    // The chain: records 2, 4, ... plies up where O answered a mate threat with check.
    const auto& stack = state_.recordStack;
    int chain = 0, captures = 0;
    for (int up = 2; up < static_cast<int>(stack.size()); up += 2) {
      const SimpleHashRecord* ancestor = stack[stack.size() - 1 - up];
      if (!ancestor || ancestor->qrecord.threatmate.statusOf(O) != CHECK_AFTER_THREATMATE) break;
      ++chain;
      if (state_.path.size() >= up - 1 && state_.path.lastMove(up - 2).isCapture()) ++captures;
    }
    if (chain == 0) return best;
    budget = depth() == 1 ? std::max(half, 125 * captures + 50 * chain) : std::max(half, 50);
  }
  trace_.stage(depth(), QuiescenceStage::LATE_MATE_SEARCH);
  int granted = 0;
  if (budget - q.checkmate_read > 0) {
    granted = budget - q.checkmate_read;
    q.checkmate_read = budget;
  }
  Move mate = MOVE_INVALID;
  if (!state_.checkmateSearcher->template isWinningState<P>(granted, state_.state, currentKey(), state_.pathKey, mate,
                                                            lastMove))
    return best;
  quiescence_node::storeMate<P>(q, mate);
  return quiescence_node::mateValue<P>();
}

}  // namespace zuk::search

#endif

/*
 * Runs the root of the alpha-beta search for one iteration and reports its lines. searchRoot takes
 * a root record, answers from it or from a lone move or a mate test when it can, builds the root
 * move list with the hint first, then hands the list to searchMoveList, which searches with the
 * full window until a move gets a value and leaves the rest to searchRootMoves. Each improvement
 * goes through reportBestLine into sharedRoot->rootPVs and the stable flag, and showPV either
 * sends it to the monitors or holds it in heldLines_ for multi-PV until showHeldLines. After the
 * search, answerLine, completeLoneAnswer and showAnswerLine give the move actually played a line,
 * and lastShownMove_ keeps the same move from being shown twice.
 */
#ifndef ZUK_SEARCH_ALPHA_BETA2_ROOT_IMPL_H
#define ZUK_SEARCH_ALPHA_BETA2_ROOT_IMPL_H

// The root move loop and the best-line reports of AlphaBeta2; included only by the files that
// instantiate the searcher for an evaluation. Written once for both sides: isBetter and sign
// turn BLACK's comparisons and steps into WHITE's.

#include "core/library_config.h"
#include "core/platform.h"
#include "eval/see.h"
#include "search/alpha_beta2.h"
#include "search/alpha_beta2_tree_impl.h"
#include "search/search_monitor.h"
#include "search/shown_score.h"
#include "search/usi_monitor.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>

namespace zuk::search {

namespace alpha_beta2_root {

// The root's mate value. dropsRootMove uses it to leave out a child whose proven upper bound is no
// better for P than the opponent mating.
constexpr int MATE = 249999998;
// A record limit above this marks its upper bound as proven for dropsRootMove.
constexpr int PROOF_LIMIT = 9997;
// The least limit at which the root record is first requested from the table.
constexpr int ROOT_RECORD_LEAST_LIMIT = 1000;
// When a new best move's static exchange result is below this, stableVerdict marks the root
// unstable.
constexpr int KNIGHT_SEE_LOSS = -2 * 512;

// A null list means the caller excludes nothing, so the result is false.
inline bool holds(const move_generation::MoveVector* moves, Move m) {
  return moves && std::find(moves->begin(), moves->end(), m) != moves->end();
}

// False when p has no king on the board.
inline bool kingInCheck(const state::NumEffectState& s, Player p) {
  const Piece king = s.kingPiece(p);
  return king.isOnBoard() && s.hasEffectAt(alt(p), king.square());
}

// The position with one piece of kind t passed from p's hand to the opponent's, the opponent to
// move.
inline state::NumEffectState handedOver(const state::NumEffectState& s, Player p, Ptype t) {
  // Rebuilds the position piece by piece from every piece number in use, so every piece keeps its
  // square and kind and only one owner changes.
  state::SimpleState result;
  // Once set, passed stops a second stand piece of kind t from changing owner.
  bool passed = false;
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (!s.isPieceInUse(number)) continue;
    const Piece piece = s.pieceWord(number);
    Player owner = piece.owner();
    if (!passed && owner == p && piece.square().isPieceStand() && piece.ptype() == t) {
      owner = alt(p);
      passed = true;
    }
    result.setPiece(owner, piece.square(), piece.ptype());
  }
  // Hands and pawn files come from the placed pieces, including the piece that changed sides, so
  // they are recomputed only after all pieces are in.
  result.recomputeHandsAndPawnFiles();
  result.setTurn(alt(p));
  return state::NumEffectState(result);
}

}  // namespace alpha_beta2_root

template <class Eval>
AlphaBeta2<Eval>::AlphaBeta2(const state::NumEffectState& root, checkmate::DualDfpn& dualDfpn,
                             SimpleHashTable* hashTable, CountRecorder& nodeRecorder)
    : Tree(root, dualDfpn, hashTable, nodeRecorder) {
  // The move generator's one-time setup runs before any root search can use it.
  MoveGenerator::initOnce();
  // Only USI mode adds the USI monitor, and that monitor reads the shared silent flag through a
  // pointer.
  if (LibraryConfig::usiMode()) this->addMonitor(std::make_shared<UsiMonitor>(&this->common->silent));
}

template <class Eval>
int AlphaBeta2<Eval>::rootCheckmateBudget(int limit) {
  // Two bands. From limit 1000 up: 600 per unit less 480000, capped at 400000; for example 1000
  // gives 120000 and 1466 gives 399600. Below 1000: 300 per unit above 300; for example 800 gives
  // 150000, 999 gives 209700, and 300 or less gives 0.
  if (limit >= 1000) return std::min(600 * limit - 480000, 400000);
  return 300 * std::max(limit - 300, 0);
}

template <class Eval>
template <Player P>
int AlphaBeta2<Eval>::searchRoot(int alpha, int beta, rating::MoveLogProb& bestMove, int limit) {
  using namespace alpha_beta2_detail;
  // Monitors get the depth as the limit in 200s; for example, a limit of 1000 is depth 5.
  for (const auto& monitor : this->common->monitors) monitor->newDepth(limit / 200);
  // Multi-PV lines held from the previous iteration are dropped before this one adds its own.
  heldLines_.clear();
  this->rootLimit = this->curLimit = limit;
  const hash::HashKey rootKey = this->repetitionCounter.hashHistory().back();
  this->recordStack.back() = this->table->allocate(rootKey, std::max(limit, alpha_beta2_root::ROOT_RECORD_LEAST_LIMIT));
  this->pickerStage[0] = 0;
  this->nodeMarks[0] = 0;
  // The record actually used is the one requested at the search limit. When the table gives none,
  // a temporary record serves this call, and nothing in it outlives the call.
  SimpleHashRecord* stored = this->table->allocate(rootKey, limit);
  std::optional<SimpleHashRecord> temporary;
  if (!stored) temporary.emplace();
  SimpleHashRecord& record = stored ? *stored : *temporary;
  this->recordStack.back() = &record;
  // Children read this through parentRecord when choosing the re-search cost and the mate budget.
  record.qrecord.in_check = alpha_beta2_root::kingInCheck(this->state, P) ? 1 : 0;

  // A zero limit means quiescence only. Its best move is returned at cost 100, or no move at cost
  // 0 when that move is excluded.
  if (limit == 0) {
    const int v = this->template quiesce<P>(-FULL_WINDOW, FULL_WINDOW);
    const Move q = record.qrecord.best_moves[0];
    bestMove = alpha_beta2_root::holds(this->rootMovesToSkip, q) ? rating::MoveLogProb(MOVE_INVALID, 0)
                                                                 : rating::MoveLogProb(q, 100);
    return v;
  }
  const rating::MoveLogProb tableMove = record.best_move;
  // A stored table move, whose lower bound was found at this limit or deeper and is at least as
  // good for P as the opponent's bound, settles the root without a search. For example, BLACK with
  // beta 300 and a lower bound of 350 returns 350 with that move.
  if (stored) {
    if (tableMove.move.isNormal()) {
      const int other = P == BLACK ? beta : alpha;
      if (record.lower_limit >= this->curLimit && !isBetter(P, other, record.lower_bound) &&
          !alpha_beta2_root::holds(this->rootMovesToSkip, tableMove.move)) {
        bestMove = tableMove;
        return record.lower_bound;
      }
    } else {
      // A record without a normal move has its limits set to -1, so no bound it holds is used at
      // this depth.
      record.lower_limit = record.upper_limit = -1;
    }
  }
  // The ply-0 generator is created on first use. generatorAt gives a const pointer, so it is cast
  // to init and fill it.
  if (!this->generatorAt(0)) this->moveGenerator();
  MoveGenerator& generator = *const_cast<MoveGenerator*>(this->generatorAt(0));
  const Move quiescenceMove = record.qrecord.best_moves[0];
  const Move hint = tableMove.move.isNormal() ? tableMove.move : quiescenceMove;
  generator.template init<Eval>(this->curLimit + 200, &record, this->eval, this->state, true, hint, false);
  rating::LogProbVector generated;
  // The hint goes first with its own cost, or at cost 100 when it is the quiescence move. The
  // generator may list it again, and dropsRootMove drops that second copy by its index.
  if (tableMove.move.isNormal())
    generated.pushBack(tableMove);
  else if (quiescenceMove.isNormal())
    generated.pushBack(rating::MoveLogProb(quiescenceMove, 100));
  generator.template generateAll<P>(*this, generated);
  rating::LogProbVector list;
  for (std::size_t i = 0; i < generated.size(); ++i) {
    if (dropsRootMove<P>(generated[i], i, hint)) continue;
    // The cost is clipped to the limit so that a child's limit, the limit less the cost, never
    // falls below zero. For example, a limit of 400 and a cost of 500 give a cost of 400.
    list.pushBack(rating::MoveLogProb(generated[i].move, std::min(generated[i].logProb, limit)));
  }
  // A lone move is returned unsearched with value 0. An empty list goes on to the move loop and
  // comes back as noValue, which is not stored.
  if (list.size() == 1 || (list.size() == 2 && list[0].move == list[1].move)) {
    bestMove = list[0];
    return 0;
  }
  // The mate tests run only when the caller excludes no root move.
  if (!this->rootMovesToSkip) {
    int value;
    if (settleByCheckmate<P>(record, limit, bestMove, value)) {
      showHeldLines<P>();
      return value;
    }
  }
  this->checkmateSearcher->runGC();
  // Just outside the window on P's losing side; for example, BLACK with alpha -100 gets -101.
  const int noValue = P == BLACK ? alpha - 1 : beta + 1;
  int best = noValue;
  try {
    best = searchMoveList<P>(list, alpha, beta, bestMove, limit);
  } catch (const std::runtime_error& error) {
    if (this->table->verboseLevel() != 0) std::cerr << error.what() << "\n";
    noteFailure(error);
    this->common->requestStop();
    this->restoreRootState();
    storeRootResult<P>(record, lastSearchBest_, noValue, bestMove);
    showHeldLines<P>();
    if (bestMove.logProb <= 0 || bestMove.move == tableMove.move) throw;
    if (this->table->verboseLevel() > 1) std::cerr << "! use better move than the last best move\n";
    return lastSearchBest_;
  }
  storeRootResult<P>(record, best, noValue, bestMove);
  showHeldLines<P>();
  return best;
}

// Moves the root leaves out: the hint listed again, a move into a proven mate, and the moves the
// caller excludes. The generator's root list already has no pawn-drop mate and no pinned piece
// off its line.
template <class Eval>
template <Player P>
bool AlphaBeta2<Eval>::dropsRootMove(const rating::MoveLogProb& entry, std::size_t index, Move hint) const {
  const Move m = entry.move;
  // Index 0 is the hint itself. The generator's repeat of it comes later and is skipped.
  if (index > 0 && m == hint) return true;
  if (alpha_beta2_root::holds(this->rootMovesToSkip, m)) return true;
  // The child's record, found by key, leaves the move out when its upper bound is proven and no
  // better for P than the opponent's mate. For example, BLACK with a bound of -249999998 at a
  // limit of 10000 is dropped.
  const hash::HashKey child = this->repetitionCounter.hashHistory().back().newHashWithMove(m);
  const SimpleHashRecord* record = this->table->find(child);
  return record && record->upper_limit > alpha_beta2_root::PROOF_LIMIT &&
         !alpha_beta2_detail::isBetter(P, record->upper_bound, -alpha_beta2_detail::sign(P) * alpha_beta2_root::MATE);
}

// The root mate tests with the part of the budget the record has not been granted yet: P mated
// in check, P mating, and the opponent's threat. True when the position is settled.
template <class Eval>
template <Player P>
bool AlphaBeta2<Eval>::settleByCheckmate(SimpleHashRecord& record, int limit, rating::MoveLogProb& bestMove,
                                         int& value) {
  using alpha_beta2_detail::sign;
  // Only the part of the root budget that the record has not already been granted is used. Zero
  // means that part was spent by an earlier call at this limit or above.
  const int extra = alpha_beta2_detail::grantBudget(record.qrecord.checkmate_read, rootCheckmateBudget(limit));
  if (extra == 0) return false;
  const hash::HashKey& key = this->repetitionCounter.hashHistory().back();
  const Move last = this->path.lastMove();
  // In check, a proven loss uses an eighth of the budget and settles the root as mated, with no
  // move and the opponent's mate value. It also clears the shared root lines.
  if (alpha_beta2_root::kingInCheck(this->state, P) &&
      this->checkmateSearcher->template isLosingState<P>(extra / 8, this->state, key, this->pathKey, last)) {
    this->updateCheckmateCount();
    bestMove = rating::MoveLogProb(MOVE_INVALID, 100);
    value = -sign(P) * alpha_beta2_root::MATE;
    record.setAbsoluteValue(MOVE_INVALID, value);
    this->sharedRoot->rootPVs.clear();
    this->sharedRoot->lastBestMove = MOVE_INVALID;
    this->sharedRoot->lastBestValue = value;
    return true;
  }
  this->updateCheckmateCount();
  Move mate = MOVE_INVALID;
  // A copy of the path key goes to the mate search, so whatever that search does to its path
  // leaves pathKey as it was.
  checkmate::PathEncoding matePath = this->pathKey;
  if (this->checkmateSearcher->template isWinningState<P>(extra, this->state, key, matePath, mate, last)) {
    this->updateCheckmateCount();
    value = sign(P) * alpha_beta2_root::MATE;
    bestMove = rating::MoveLogProb(mate, 100);
    record.setAbsoluteValue(mate, value);
    this->sharedRoot->rootPVs.clear();
    this->sharedRoot->lastBestMove = mate;
    this->sharedRoot->lastBestValue = value;
    this->pv[1].clear();
    reportBestLine(P, value, mate);
    return true;
  }
  this->updateCheckmateCount();
  // The threat probe runs only when P is not in check and the record does not already hold P's
  // threat status.
  if (!alpha_beta2_root::kingInCheck(this->state, P) && record.qrecord.threatmate.statusOf(P) != THREATMATE)
    probeThreats<P>(record, extra);
  this->testStop();
  return false;
}

template <class Eval>
template <Player P>
void AlphaBeta2<Eval>::probeThreats(SimpleHashRecord& record, int budget) {
  // The key with its turn flipped is the key of the position after P passes.
  hash::HashKey key = this->repetitionCounter.hashHistory().back();
  key.flipTurn();
  Move threat = MOVE_INVALID;
  bool mates = false;
  // The opponent's mate is searched after P's pass, on a fresh path that starts with the opponent,
  // and the pass is unmade afterwards.
  state::makeUnmakeMove<P>(this->state, Move::makePass(P), [&](Position) {
    mates = this->checkmateSearcher->template isWinningState<alt(P)>(
        budget, this->state, key, checkmate::PathEncoding(alt(P)), threat, Move::makePass(P));
  });
  this->updateCheckmateCount();
  if (mates) {
    // Children read this status through parentRecord: their mate tests get a budget from it, and
    // their threat state is inherited from it.
    record.qrecord.threatmate.setStatus(P, THREATMATE);
    record.qrecord.threatmate.threatmate_move[playerToIndex(P)] = threat;
    if (this->table->verboseLevel() > 1) std::cerr << "  root threatmate " << threat << "\n";
  }
  // The opponent's mates with one more piece of each kind from P's hand: the answers are not used,
  // but the proofs they leave in the checkmate tables serve the moves that give such a piece away.
  for (const Ptype kind : {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN}) {
    this->testStop();
    // Kinds missing from P's hand are skipped, since handedOver would find no piece to pass.
    if (!this->state.hasPieceOnStand(P, kind)) continue;
    const state::NumEffectState given = alpha_beta2_root::handedOver(this->state, P, kind);
    Move unused = MOVE_INVALID;
    this->checkmateSearcher->template isWinningState<alt(P)>(
        budget, given, hash::HashKey::fromState(given), checkmate::PathEncoding(alt(P)), unused, Move::makePass(P));
  }
}

// The first move with a window narrowed below the last root value (a fail low there makes the
// root unstable and the move is searched again), the moves in order with the full window until
// one reaches it, then the rest with searchRootMoves.
template <class Eval>
template <Player P>
int AlphaBeta2<Eval>::searchMoveList(const rating::LogProbVector& list, int alpha, int beta,
                                     rating::MoveLogProb& bestMove, int limit) {
  using namespace alpha_beta2_detail;
  const int noValue = P == BLACK ? alpha - 1 : beta + 1;
  int& own = P == BLACK ? alpha : beta;
  int& other = P == BLACK ? beta : alpha;
  lastSearchBest_ = noValue;
  std::size_t j = 0;
  // Moves P's own bound one step past v; for example, BLACK with v 120 gets alpha 121. It also
  // reports the line.
  const auto improve = [&](int v, const rating::MoveLogProb& entry) {
    own = v + sign(P);
    bestMove = entry;
    lastSearchBest_ = v;
    reportBestLine(P, v, entry.move);
  };
  // The narrowed first move is tried only from limit 1000 up and only on a list that is not empty.
  // The last root value is 0 before any iteration has stored one.
  if (limit >= 1000 && !list.empty()) {
    const std::vector<int>& values = this->sharedRoot->rootValues;
    const int last = values.empty() ? 0 : values.back();
    const int bound = Tree::firstMoveBound(P, last, QuiescenceEval<Eval>::progress16(this->eval));
    if (isBetter(P, bound, own)) {
      for (const auto& monitor : this->common->monitors) monitor->rootFirstMove(list[0].move);
      const int v = P == BLACK ? this->template searchMove<P>(list[0], bound, beta, true)
                               : this->template searchMove<P>(list[0], alpha, bound, true);
      // A success starts the loop at move 1. A failure leaves j at 0, so move 0 is searched again
      // with the full window.
      if (isBetter(P, v, bound)) {
        improve(v, list[0]);
        j = 1;
      } else {
        if (this->table->verboseLevel() != 0) this->logRootMove(v, list[0].move);
        this->common->stable = false;
      }
    }
  }
  // Stops at the first value that improves on noValue, so from then on only the null-window loop
  // runs.
  for (; j < list.size() && lastSearchBest_ == noValue; ++j) {
    for (const auto& monitor : this->common->monitors) monitor->rootMove(list[j].move);
    const int v = this->template searchMove<P>(list[j], alpha, beta, true);
    if (isBetter(P, v, lastSearchBest_)) improve(v, list[j]);
  }
  // The remaining moves are skipped once P's bound has reached the opponent's, because that is a
  // cut.
  if (!isBetter(P, own, other)) searchRootMoves<P>(list, j, alpha, beta, bestMove, lastSearchBest_);
  return lastSearchBest_;
}

template <class Eval>
template <Player P>
void AlphaBeta2<Eval>::storeRootResult(SimpleHashRecord& record, int best, int noValue,
                                       const rating::MoveLogProb& bestMove) {
  // noValue is never stored, and neither is a result from a shallower limit than the bound the
  // record already holds.
  if (best == noValue || this->curLimit < record.lower_limit) return;
  // A move without a cost does not replace the stored move.
  if (bestMove.logProb > 0) record.best_move = bestMove;
  record.setLowerBound(P, this->curLimit, best);
}

template <class Eval>
template <Player P>
void AlphaBeta2<Eval>::searchRootMoves(const rating::LogProbVector& list, std::size_t start, int& alpha, int& beta,
                                       rating::MoveLogProb& bestMove, int& best) {
  using namespace alpha_beta2_detail;
  int& own = P == BLACK ? alpha : beta;
  const int other = P == BLACK ? beta : alpha;
  for (std::size_t i = start; i < list.size(); ++i) {
    this->testStop();
    for (const auto& monitor : this->common->monitors) monitor->rootMove(list[i].move);
    // In multi-PV mode, P's bound is lowered to the width below the best, so moves within that
    // width still come back with values past it.
    if (this->multiPVWidth != 0) own = multiPVBound<P>(best);
    // fullWindow false, so each move gets a scout at P's bound first.
    const int v = this->template searchMove<P>(list[i], alpha, beta, false);
    if (isBetter(P, v, best)) {
      bestMove = list[i];
      best = v;
      reportBestLine(P, v, list[i].move);
      // Past the opponent's bound is a cut, so no later move can change the root's value.
      if (isBetter(P, v, other)) return;
      own = v + sign(P);
    } else if (this->multiPVWidth != 0 && isBetter(P, v, own)) {
      reportMultiPVLine(P, v, list[i].move);
    }
  }
}

template <class Eval>
bool AlphaBeta2<Eval>::stableVerdict(Player p, int value, Move move) const {
  using namespace alpha_beta2_detail;
  const std::vector<int>& values = this->sharedRoot->rootValues;
  const int last = values.empty() ? 0 : values.back();
  // Unstable when the value has fallen to the drop threshold of the last root value.
  if (!isBetter(p, value, Tree::valueDropThreshold(p, last))) return false;
  if (move != this->sharedRoot->lastBestMove) {
    // A new best move is unstable when its exchange loses more than KNIGHT_SEE_LOSS or its value
    // is beyond kingCap.
    if (eval::computeSee(this->state, move, PieceMask(), PieceMask()) < alpha_beta2_root::KNIGHT_SEE_LOSS) return false;
    if (isBetter(p, value, thresholdCaptures<Eval>(p).kingCap)) return false;
    return true;
  }
  // The same move is unstable after two falls in a row: the value is below the drop threshold of
  // the value two iterations back, and that older value was better than the last.
  if (values.size() >= 2) {
    const int prev = values[values.size() - 2];
    if (isBetter(p, Tree::valueDropThreshold(p, prev), value) && isBetter(p, prev, last)) return false;
  }
  return true;
}

template <class Eval>
void AlphaBeta2<Eval>::reportBestLine(Player p, int value, Move move) {
  Tree::makePV(this->pv[0], move, this->pv[1]);
  // Stability is judged against lastBestMove, which this call does not change.
  const bool stable = stableVerdict(p, value, move);
  this->sharedRoot->lastBestValue = value;
  // Each line is kept with the limit it was found at, and answerLine looks it up from the back.
  this->sharedRoot->rootPVs.push_back(RootPV{this->pv[0], this->rootLimit, value});
  this->common->stable = stable;
  showPV(p, value, move);
  if (this->table->verboseLevel() != 0) this->logPV(std::cerr, value, stable ? ' ' : '*');
}

template <class Eval>
void AlphaBeta2<Eval>::reportMultiPVLine(Player p, int value, Move move) {
  Tree::makePV(this->pv[0], move, this->pv[1]);
  std::vector<RootPV>& lines = this->sharedRoot->rootPVs;
  lines.push_back(RootPV{this->pv[0], this->rootLimit, value});
  // The new extra line moves in front of the one that was last, so the line at the end stays the
  // latest best line.
  if (lines.size() >= 2) std::swap(lines[lines.size() - 1], lines[lines.size() - 2]);
  showPV(p, value, move);
  if (this->table->verboseLevel() != 0) this->logPV(std::cerr, value, '&');
}

template <class Eval>
template <Player P>
int AlphaBeta2<Eval>::multiPVBound(int best) const {
  const int cp = alpha_beta2_detail::thresholdCaptures<Eval>(P).pawnCap;
  // The product is taken in 64 bits so it cannot overflow int. For example, a width of 100 and a
  // pawnCap of 200 give d 100, which is made odd: 101 for BLACK.
  int d = static_cast<int>(static_cast<std::int64_t>(this->multiPVWidth) * cp / 200);
  if (d % 2 == 0) d += alpha_beta2_detail::sign(P);
  return best - d;
}

template <class Eval>
ShownScore AlphaBeta2<Eval>::lineScore(Player p, int value, const Move* first, const Move* last) const {
  const alpha_beta2_detail::ThresholdCaptures captures = alpha_beta2_detail::thresholdCaptures<Eval>(p);
  const ShownScale scale{captures.pawnCap, captures.kingCap};
  // Only a decisive value needs the line played out, to tell a mate and its length.
  const int plies = isDecisive(value, scale) ? pliesToNoLegalMove(this->rootState, first, last) : 0;
  return shownScore(value, scale, plies);
}

template <class Eval>
ShownLine AlphaBeta2<Eval>::lineHead() const {
  ShownLine shown;
  shown.depth = this->rootLimit / 200;
  shown.nodes = this->recorder.totalNodeCount();
  shown.seconds = static_cast<double>(searchClockNow() - this->common->startTime) / 1000.0;
  return shown;
}

template <class Eval>
void AlphaBeta2<Eval>::showPV(Player p, int value, Move move) {
  // With no monitors, or when the caller excludes root moves, nothing is shown or held.
  if (this->common->monitors.empty() || this->rootMovesToSkip) return;
  const auto& line = this->pv[0];
  const ShownScore score = lineScore(p, value, line.begin(), line.end());
  // In multi-PV mode, lines are held until showHeldLines, one per first move: a newer value for
  // the same move replaces the older one.
  if (this->multiPVWidth != 0) {
    const auto same = std::find_if(heldLines_.begin(), heldLines_.end(),
                                   [&](const HeldLine& held) { return held.moves.front() == move; });
    if (same != heldLines_.end()) heldLines_.erase(same);
    heldLines_.push_back(HeldLine{value, score, std::vector<Move>(line.begin(), line.end())});
    return;
  }
  ShownLine shown = lineHead();
  shown.score = score;
  shown.current = move;
  shown.first = line.begin();
  shown.last = line.end();
  // Recorded so that showAnswerLine does not show the same move again.
  lastShownMove_ = move;
  for (const auto& monitor : this->common->monitors) monitor->showPV(shown);
}

template <class Eval>
template <Player P>
void AlphaBeta2<Eval>::showHeldLines() {
  if (heldLines_.empty()) return;
  // stable_sort keeps lines of equal value in the order they were found.
  std::stable_sort(heldLines_.begin(), heldLines_.end(), [](const HeldLine& a, const HeldLine& b) {
    return alpha_beta2_detail::isBetter(P, a.value, b.value);
  });
  // A line held while an earlier move was best may lie outside the width of the final best.
  const int bound = multiPVBound<P>(heldLines_.front().value);
  ShownLine shown = lineHead();
  for (const HeldLine& held : heldLines_) {
    // The first line is always shown, and later ones only while they stay within the width of the
    // best. multiPV numbers the lines from 1.
    if (shown.multiPV > 0 && !alpha_beta2_detail::isBetter(P, held.value, bound)) break;
    ++shown.multiPV;
    shown.score = held.score;
    shown.current = held.moves.front();
    shown.first = held.moves.data();
    shown.last = held.moves.data() + held.moves.size();
    lastShownMove_ = shown.current;
    for (const auto& monitor : this->common->monitors) monitor->showPV(shown);
  }
  heldLines_.clear();
}

template <class Eval>
AlphaBeta2AnswerLine AlphaBeta2<Eval>::answerLine(Move move) const {
  AlphaBeta2AnswerLine answer;
  const std::vector<RootPV>& lines = this->sharedRoot->rootPVs;
  // Searches from the back, so the newest line for the move wins.
  const auto own = std::find_if(lines.rbegin(), lines.rend(),
                                [move](const RootPV& line) { return !line.moves.empty() && line.moves[0] == move; });
  if (own != lines.rend()) {
    answer.value = own->value;
    answer.moves.assign(own->moves.begin(), own->moves.end());
    answer.reported = true;
    return answer;
  }
  // A move chosen without a line of its own (a root settled from the table, by its only move, or
  // with every move short of the window, as in a lost position): the value of the root search
  // that chose it.
  const std::vector<int>& values = this->sharedRoot->rootValues;
  if (move.isNormal()) answer.moves.push_back(move);
  // The value is 0 unless the move is the last best move and a root value exists.
  answer.value = values.empty() || move != this->sharedRoot->lastBestMove ? 0 : values.back();
  return answer;
}

template <class Eval>
void AlphaBeta2<Eval>::completeLoneAnswer(AlphaBeta2AnswerLine& answer) {
  // Mate-search nodes: a few milliseconds, and the search's clock still stops them.
  constexpr int BUDGET = 20000;
  // Only for a lone-move answer without a reported line, and only when the caller excludes no root
  // move.
  if (answer.reported || answer.moves.size() != 1 || this->rootMovesToSkip) return;
  const Player turn = this->rootState.turn();
  const alpha_beta2_detail::ThresholdCaptures captures = alpha_beta2_detail::thresholdCaptures<Eval>(turn);
  // A decisive value that favours the side to move is kept as it is.
  if (isDecisive(answer.value, ShownScale{captures.pawnCap, captures.kingCap}) &&
      alpha_beta2_detail::isBetter(turn, answer.value, 0))
    return;
  const Move move = answer.moves.front();
  state::NumEffectState after(this->rootState);
  // An invalid move leaves the answer unchanged.
  if (!after.isValidMove(move, false)) return;
  after.makeMove(move);
  checkmate::PathEncoding afterPath(turn);
  afterPath.pushMove(move);
  Move mate = MOVE_INVALID;
  // After the move the opponent is to move. A proven opponent mate turns the value into the
  // opponent's mate and adds the mating move when there is one.
  if (!this->checkmateSearcher->isWinningState(BUDGET, after, hash::HashKey::fromState(after), afterPath, mate, move))
    return;
  this->updateCheckmateCount();
  answer.value = -alpha_beta2_detail::sign(turn) * CHECKMATE_VALUE_BLACK;
  if (mate.isNormal()) answer.moves.push_back(mate);
}

template <class Eval>
void AlphaBeta2<Eval>::showAnswerLine(Move move, const AlphaBeta2AnswerLine& answer) {
  // Nothing is shown for a move that was the last one shown, a move that is not normal, or when
  // there are no monitors.
  if (this->common->monitors.empty() || this->rootMovesToSkip || !move.isNormal() || move == lastShownMove_) return;
  const Move* first = answer.moves.data();
  const Move* last = first + answer.moves.size();
  ShownLine shown = lineHead();
  shown.score = lineScore(this->rootState.turn(), answer.value, first, last);
  shown.multiPV = this->multiPVWidth != 0 ? 1 : 0;
  shown.current = move;
  shown.first = first;
  shown.last = last;
  lastShownMove_ = move;
  for (const auto& monitor : this->common->monitors) {
    // Numbered lines come in sets, each after its depth line: the answer's is a set of its own.
    if (shown.multiPV != 0) monitor->newDepth(shown.depth);
    monitor->showPV(shown);
  }
}

}  // namespace zuk::search

#endif

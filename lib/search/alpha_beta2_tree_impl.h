#ifndef ZUK_SEARCH_ALPHA_BETA2_TREE_IMPL_H
#define ZUK_SEARCH_ALPHA_BETA2_TREE_IMPL_H

// The member definitions of AlphaBeta2Tree, included only by the files that instantiate the
// tree for an evaluation; everyone else sees the extern declarations of alpha_beta2_tree.h.

#include "checkmate/dual_dfpn.h"
#include "search/alpha_beta2_tree.h"
#include "search/move_generator.h"
#include "search/simple_hash_record.h"
#include "search/threatened_pieces.h"
#include "search/trace_lines.h"
#include "state/hash_key.h"

#include <iostream>
#include <optional>

namespace zuk::search {

namespace alpha_beta2_detail {

// a is better than b for p: larger for BLACK, smaller for WHITE.
inline bool isBetter(Player p, int a, int b) { return p == BLACK ? a > b : a < b; }
// +1 for BLACK, -1 for WHITE: the direction in which a value is better for p.
constexpr int sign(Player p) { return p == BLACK ? 1 : -1; }

// Grants budget against what the record already granted: the increase, 0 when there is none.
inline int grantBudget(std::int32_t& granted, int budget) {
  if (budget <= granted) return 0;
  const int increase = budget - granted;
  granted = budget;
  return increase;
}

inline bool isThreatened(ThreatmateState s) { return s == THREATMATE || s == MAYBE_THREATMATE; }

// The capture values the thresholds of p weigh with, on the evaluation's own scale: the
// opponent's king and pawn (on p's side of zero) and p's own pawn.
struct ThresholdCaptures {
  int kingCap;
  int pawnCap;
  int ownPawnCap;
};

template <class Eval>
ThresholdCaptures thresholdCaptures(Player p) {
  using Values = typename ThreatValueSource<Eval>::type;
  return ThresholdCaptures{Values::captureValue(newPtypeO(alt(p), KING)), Values::captureValue(newPtypeO(alt(p), PAWN)),
                           Values::captureValue(newPtypeO(p, PAWN))};
}

inline int boundBelow(Player p, int v, int margin) { return v - margin / 2 - (p == BLACK ? 1 : -1); }

// The first root move's margin in pawns by the root's progress stage 0..15.
inline int firstMovePawns(int progress) {
  if (progress <= 1) return 3;
  if (progress <= 7) return 4;
  if (progress <= 9) return 5;
  if (progress == 10) return 6;
  return 7;
}

}  // namespace alpha_beta2_detail

template <class Eval>
AlphaBeta2Tree<Eval>::AlphaBeta2Tree(const state::NumEffectState& root, checkmate::DualDfpn& dualDfpn,
                                     SimpleHashTable* hashTable, CountRecorder& nodeRecorder)
    : SearchState2(root, &dualDfpn),
      SearchTimer(),
      recorder(nodeRecorder),
      table(hashTable),
      eval(root),
      sharedRoot(std::make_shared<AlphaBeta2SharedRoot>()) {}

template <class Eval>
AlphaBeta2Tree<Eval>::AlphaBeta2Tree(const AlphaBeta2Tree& source)
    : SearchState2(source),
      SearchTimer(source),
      drawValue(source.drawValue),
      recorder(source.recorder),
      table(source.table),
      stopTree(source.stopTree),
      eval(source.eval),
      pickerStage(source.pickerStage),
      killerMoves(source.killerMoves),
      rootMovesToSkip(source.rootMovesToSkip),
      multiPVWidth(source.multiPVWidth),
      sharedRoot(source.sharedRoot) {
  passCount[0] = source.passCount[0];
  passCount[1] = source.passCount[1];
  for (PVVector& line : pv) line.clear();
}

template <class Eval>
AlphaBeta2Tree<Eval>::~AlphaBeta2Tree() = default;

template <class Eval>
MoveGenerator& AlphaBeta2Tree<Eval>::moveGenerator() {
  const int ply = curDepth();
  if (generatorSlots_ <= ply) generatorSlots_ = ply + 1;
  std::unique_ptr<MoveGenerator>& slot = moveGenerators_[static_cast<std::size_t>(ply)];
  if (!slot) slot = allocateMoveGenerator();
  return *slot;
}

template <class Eval>
bool AlphaBeta2Tree<Eval>::noCheckNoThreatmate(const SimpleHashRecord& record, Player p) {
  if (record.qrecord.in_check != 0) return false;
  const ThreatmateState threat = record.qrecord.threatmate.statusOf(p);
  return threat != THREATMATE && threat != MAYBE_THREATMATE;
}

template <class Eval>
template <Player P>
rating::MoveLogProb AlphaBeta2Tree<Eval>::pickNextMove() {
  MoveGenerator& generator = moveGenerator();
  const int ply = curDepth();
  SimpleHashRecord& record = *recordStack.back();
  int& stage = pickerStage[static_cast<std::size_t>(ply)];
  for (;;) {
    switch (stage) {
      case PICK_TABLE_MOVE: {
        const rating::MoveLogProb tableMove = pickTableMove<P>(generator, record, ply);
        if (tableMove.logProb > 0 || stage == PICK_END) return tableMove;
        break;
      }
      case PICK_TACTICAL: {
        const rating::MoveLogProb next =
            generator.hasListedMove() ? generator.takeListed() : generator.nextTacticalMove<P>(*this);
        if (next.logProb > 0) return next;
        stage = PICK_KILLERS;
        gatherKillers<P>(record, ply);
        break;
      }
      case PICK_KILLERS: {
        KillerList& killers = killerMoves[static_cast<std::size_t>(ply)];
        if (!killers.empty()) {
          const Move killer = killers.back();
          killers.popBack();
          return rating::MoveLogProb(killer, KILLER_COST);
        }
        stage = PICK_PASS;
        break;
      }
      case PICK_PASS:
        stage = PICK_LATE;
        if (noCheckNoThreatmate(record, P))
          return rating::MoveLogProb(Move::makePass(P), curLimit < PASS_COST_RAISE_LIMIT ? PASS_COST : KILLER_COST);
        break;
      case PICK_LATE: {
        const rating::MoveLogProb next =
            generator.hasListedMove() ? generator.takeListed() : generator.nextMove<P>(*this);
        if (next.logProb > 0) return next;
        stage = PICK_END;
        break;
      }
      default: return rating::MoveLogProb(MOVE_INVALID, 0);
    }
  }
}

// Stage 0: below MIN_PICKER_LIMIT the node is over at once and the generator stays as it was.
// Otherwise the generator is set up for the node, with the table move marked as produced (only a
// move of P that the position allows; anything else could only be a key collision), and the
// table move is offered when its cost fits the limit.
template <class Eval>
template <Player P>
rating::MoveLogProb AlphaBeta2Tree<Eval>::pickTableMove(MoveGenerator& generator, SimpleHashRecord& record, int ply) {
  int& stage = pickerStage[static_cast<std::size_t>(ply)];
  if (curLimit < MIN_PICKER_LIMIT) {
    stage = PICK_END;
    return rating::MoveLogProb(MOVE_INVALID, 0);
  }
  stage = PICK_TACTICAL;
  const rating::MoveLogProb best = record.best_move;
  const bool fits = best.move.isNormal() && best.move.player() == P && state.isMovePossibleQuiet(best.move);
  generator.init<Eval>(curLimit, &record, eval, state, nodeMarks[static_cast<std::size_t>(ply)] != -1,
                       fits ? best.move : MOVE_INVALID, false);
  if (best.logProb <= 0 || best.logProb > curLimit || !best.move.isNormal())
    return rating::MoveLogProb(MOVE_INVALID, 0);
  if (fits) return best;
  reportInvalidMoveInTable(state, best, curLimit);
  throw hash::HashCollision();
}

// At the end of the tactical phases: bigram killers of the last move, then the two killers of the
// ply, kept in reverse so that taking from the back offers them in that order. None in check or
// under a mate threat.
template <class Eval>
template <Player P>
void AlphaBeta2Tree<Eval>::gatherKillers(const SimpleHashRecord& record, int ply) {
  KillerList& killers = killerMoves[static_cast<std::size_t>(ply)];
  killers.clear();
  if (!noCheckNoThreatmate(record, P)) return;
  move_generation::MoveVector gathered;
  appendBigramKillers(gathered);
  appendPlyKillers(gathered);
  for (std::size_t i = gathered.size(); i > 0 && killers.size() < KillerList::capacity(); --i)
    killers.pushBack(gathered[i - 1]);
}

template <class Eval>
int AlphaBeta2Tree<Eval>::valueDropThreshold(Player p, int v) {
  using namespace alpha_beta2_detail;
  const ThresholdCaptures c = thresholdCaptures<Eval>(p);
  int margin = 3 * c.pawnCap;
  if (isBetter(p, v, c.kingCap))
    margin = 10 * c.pawnCap;
  else if (isBetter(p, 2 * c.pawnCap, v) && isBetter(p, v, 2 * c.ownPawnCap))
    margin = 2 * c.pawnCap;
  return boundBelow(p, v, margin);
}

template <class Eval>
int AlphaBeta2Tree<Eval>::firstMoveBound(Player p, int v, int progress) {
  using namespace alpha_beta2_detail;
  const ThresholdCaptures c = thresholdCaptures<Eval>(p);
  const int pawns = isBetter(p, v, c.kingCap) ? 10 : firstMovePawns(progress);
  return boundBelow(p, v, pawns * c.pawnCap);
}

template <class Eval>
std::uint32_t AlphaBeta2Tree<Eval>::updateCheckmateCount() {
  const std::uint32_t count = checkmateSearcher->totalNodeCount();
  recorder.checkmateNodeCount = count;
  return count;
}

template <class Eval>
void AlphaBeta2Tree<Eval>::logRootMove(int value, Move move) const {
  const auto leftOut = rootMovesToSkip ? std::optional<std::size_t>(rootMovesToSkip->size()) : std::nullopt;
  writeRootMoveLine(std::cerr, value, pawnUnit<Eval>(), move, leftOut);
}

template <class Eval>
void AlphaBeta2Tree<Eval>::logPV(std::ostream& os, int value, char mark) const {
  const auto leftOut = rootMovesToSkip ? std::optional<std::size_t>(rootMovesToSkip->size()) : std::nullopt;
  writePVLine(os, value, pawnUnit<Eval>(), mark, pv[0].begin(), pv[0].end(), leftOut);
}

}  // namespace zuk::search

#include "search/alpha_beta2_move_impl.h"
#include "search/alpha_beta2_node_impl.h"
#include "search/alpha_beta2_tries_impl.h"

// The searches of one evaluation for one side to move.
#define ZUK_INSTANTIATE_ALPHA_BETA2_TREE_SEARCH(Eval, P)                                                              \
  template int AlphaBeta2Tree<Eval>::searchNode<P>(SimpleHashRecord&, int, int);                                      \
  template int AlphaBeta2Tree<Eval>::searchMove<P>(rating::MoveLogProb, int, int, bool);                              \
  template int AlphaBeta2Tree<Eval>::searchAfterMove<P>(rating::MoveLogProb, int, int, bool);                         \
  template int AlphaBeta2Tree<Eval>::checkmateBudget<P>(const SimpleHashRecord&) const;                               \
  template int AlphaBeta2Tree<Eval>::checkmateAfterMovesBudget<P>(const SimpleHashRecord&, std::uint64_t, int) const; \
  template void AlphaBeta2Tree<Eval>::tryPass<P>(SimpleHashRecord&, bool);                                            \
  template bool AlphaBeta2Tree<Eval>::tryCheckmate<P>(SimpleHashRecord&, Move&);                                      \
  template bool AlphaBeta2Tree<Eval>::tryCheckmateAfterMoves<P>(SimpleHashRecord&, Move&, std::uint64_t, int);        \
  template int AlphaBeta2Tree<Eval>::quiesce<P>(int, int);

#endif

/*
 * Drives MoveGenerator's phases: initWith resets the per-node state, and nextTacticalMove,
 * nextMove and generateAll each advance `phase` one step, run that phase's operation and hand out
 * what it appended to `moves` through `cursor`. The tactical stage (KING_ESCAPE to TACTICAL) comes
 * before the late one (TESUJI, ALL), and a node in check stops at FINISHED after its escapes. The
 * rating model is one atomic pointer, set by setRatingModel or initOnce and read through an
 * acquire load. Free helpers give the rating inputs from either evaluation, a move's exchange
 * value, and the check and legality tests the phases use.
 */
#include "search/move_generator.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "eval/see.h"
#include "move_generation/all_moves.h"
#include "rating/standard_feature_set.h"
#include "search/search_state2.h"
#include "search/simple_hash_record.h"

#include <algorithm>
#include <atomic>
#include <iostream>

namespace zuk::search {

namespace {

// Set once by whichever searcher comes first, read by all: atomic so that the first setting is
// seen whole by every thread.
std::atomic<const rating::FeatureSet*> sharedModel{nullptr};

constexpr const char* PHASE_NAMES[MoveGenerator::PHASE_COUNT] = {
    "INITIAL", "KING_ESCAPE", "TAKEBACK", "BREAK_THREATMATE", "TACTICAL", "SENTINEL", "TESUJI", "ALL"};

const rating::MoveLogProb NO_MORE_MOVES(MOVE_INVALID, 0);

bool isListed(const rating::LogProbVector& list, Move move) {
  return std::any_of(list.begin(), list.end(), [move](const rating::MoveLogProb& entry) { return entry.move == move; });
}

}  // namespace

RatingInputs ratingInputsOf(const eval::ProgressEval& eval, Player turn) {
  RatingInputs inputs;
  inputs.myPinned = eval.pinnedPieces[playerToIndex(turn)];
  inputs.opPinned = eval.pinnedPieces[playerToIndex(alt(turn))];
  inputs.progress = rating::MoveRatingContext::progressFromKingAreaSum(eval.progressRecord.progress(0) +
                                                                       eval.progressRecord.progress(1));
  return inputs;
}

RatingInputs ratingInputsOf(const eval::ml::OpenMidEndingEval& eval, Player turn) {
  RatingInputs inputs;
  inputs.myPinned = eval.pin_mask[playerToIndex(turn)];
  inputs.opPinned = eval.pin_mask[playerToIndex(alt(turn))];
  inputs.progress = learnedRatingProgress(eval.progress.rawValue(), eval::ml::NewProgress::maxProgress());
  return inputs;
}

int learnedRatingProgress(int progressSum, int maxProgress) {
  if (maxProgress < 2) return 0;
  const int s = std::clamp(progressSum, 0, maxProgress - 2);
  // For maxProgress 100: a sum of 50 gives (25 * 16) / 50 = 8; a sum of 500 is held to 98 and
  // gives 49 * 16 / 50 = 15; a negative sum gives 0.
  return (s / 2) * 16 / (maxProgress / 2);
}

int exchangeValueOf(const state::NumEffectState& state, Move move) {
  if (move.player() == BLACK) return eval::computeSeeWithPins<BLACK>(state, move);
  // The WHITE result is negated so that, as for BLACK, a positive value is the mover's gain.
  return -eval::computeSeeWithPins<WHITE>(state, move);
}

template <Player P>
bool givesCheckForCosts(const state::NumEffectState& state, Move move) {
  const Position king = state.kingSquareOf(alt(P));
  if (!king.isOnBoard()) return false;
  // The effect is looked up from the destination to the king square alone; a blockable
  // (long-range) effect still needs the squares between them checked.
  const EffectContent effect = PtypeTable::effect(move.ptypeO(), move.to(), king);
  if (effect.hasUnblockableEffect()) return true;
  if (effect.hasBlockableEffect()) {
    const Offset step = BoardTable::unitStep(move.to(), king);
    Position square = move.to() + step;
    while (square != king && state.boardWord(square).isEmptyCell()) square += step;
    if (square == king) return true;
  }
  // A drop vacates no square, so it cannot uncover an attack.
  if (move.isDrop()) return false;
  const int mover = state.boardWord(move.from()).number();
  // A discovered check: the mover is in the opponent's pin mask and leaves the direction it shares
  // with the king.
  return state.pinMask(alt(P)).test(mover) &&
         BoardTable::shortDirection(king, move.from()) != BoardTable::shortDirection(king, move.to());
}

template <Player P>
bool isMatingPawnDrop(const state::NumEffectState& state, Move move) {
  return move.isDrop() && move.ptype() == PAWN && move_generation::isPawnDropMate<P>(state, move.to());
}

template <Player P>
bool passesRootFilter(const state::NumEffectState& state, Move move) {
  if (move.isDrop()) return !isMatingPawnDrop<P>(state, move);
  if (move.ptype() == KING) return !state.hasEffectAt(alt(P), move.to());
  const int mover = state.boardWord(move.from()).number();
  if (!state.pinMask(P).test(mover)) return true;
  const Position king = state.kingSquareOf(P);
  // A pinned piece passes only while its direction from its own king is unchanged.
  return BoardTable::shortDirection(king, move.to()) == BoardTable::shortDirection(king, move.from());
}

const char* MoveGenerator::phaseName(int phase) { return PHASE_NAMES[phase]; }

void MoveGenerator::setRatingModel(const rating::FeatureSet* model) { sharedModel.store(model); }

// The acquire load pairs with the store or exchange that set the pointer, so the model's contents
// are seen built.
const rating::FeatureSet* MoveGenerator::ratingModel() { return sharedModel.load(std::memory_order_acquire); }

void MoveGenerator::initOnce() {
  if (ratingModel() != nullptr) return;
  const rating::FeatureSet* model = &rating::StandardFeatureSet::instance();
  const rating::FeatureSet* none = nullptr;
  // Swaps in the engine's model only while the pointer is still null, so a model set meanwhile by
  // another thread is kept.
  sharedModel.compare_exchange_strong(none, model);
}

void MoveGenerator::initWith(int nodeLimit, const SimpleHashRecord* nodeRecord, const RatingInputs& inputs,
                             const state::NumEffectState& state, bool relax, Move tableMove, bool exchange) {
  limit = nodeLimit;
  record = nodeRecord;
  phase = INITIAL;
  moves.clear();
  tried = 0;
  cursor = 0;
  // The new generation comes before the table move is marked; marked under the old stamp, it would
  // not count at this node.
  marker.newGeneration();
  context.make(state, inputs.myPinned, inputs.opPinned, inputs.progress);
  if (tableMove.to().index() != 0) {
    ZUK_DEBUG_ASSERT(state.isValidMove(tableMove, false));
    marker.registerIfNew(state, tableMove);
  }
  exchangeMode = exchange;
  relaxCosts = relax;
}

bool MoveGenerator::recordInCheck() const { return record->qrecord.in_check != 0; }

template <Player P>
rating::MoveLogProb MoveGenerator::nextTacticalMove(const SearchState2Core& search) {
  for (;;) {
    // In check the escapes are all this node gets; from FINISHED, nextMove's first step also
    // passes ALL and answers at once.
    if (phase == KING_ESCAPE && recordInCheck()) {
      phase = FINISHED;
      return NO_MORE_MOVES;
    }
    // From TACTICAL the step lands on SENTINEL (5) and ends the stage; nextMove then steps
    // straight to TESUJI.
    if (++phase > TACTICAL) return NO_MORE_MOVES;
    runPhase<P>(search);
    if (hasListedMove()) return takeListed();
  }
}

template <Player P>
rating::MoveLogProb MoveGenerator::nextMove(const SearchState2Core& search) {
  for (;;) {
    if (++phase > ALL) return NO_MORE_MOVES;
    runPhase<P>(search);
    if (hasListedMove()) return takeListed();
  }
}

template <Player P>
void MoveGenerator::generateAll(const SearchState2Core& search, rating::LogProbVector& out) {
  const state::NumEffectState& state = search.state;
  // Hands out what is listed; false when a move of cost 0 or less ends the stage. The
  // threat-breaking stage alone may list a move again (the marker keeps the other stages from
  // repeating one), so only its moves are looked up in what the list holds already.
  const auto drain = [&] {
    while (hasListedMove()) {
      const rating::MoveLogProb entry = takeListed();
      if (entry.logProb <= 0) return false;
      if (phase == BREAK_THREATMATE && isListed(out, entry.move)) continue;
      if (out.size() < out.capacity() && passesRootFilter<P>(state, entry.move)) out.pushBack(entry);
    }
    return true;
  };
  bool endedEarly = false;
  for (;;) {
    // `moves` is never cleared between phases; the cursor goes on from where the last phase's
    // moves ended.
    if (!drain()) {
      endedEarly = true;
      break;
    }
    if (phase == KING_ESCAPE && recordInCheck()) {
      phase = FINISHED;
      break;
    }
    // Leaving this loop here, phase is SENTINEL, so the next loop's first step runs TESUJI.
    if (++phase > TACTICAL) break;
    runPhase<P>(search);
  }
  // A tactical stage cut short skips its remaining phases: the late stage starts with TESUJI,
  // and a node in check still gets nothing but its escapes.
  if (endedEarly) phase = recordInCheck() ? FINISHED : std::max(phase, static_cast<int>(SENTINEL));
  for (;;) {
    // A cost of 0 or less in the late stage ends the whole list; FINISHED drains what is listed
    // and stops.
    if (!drain() || phase >= FINISHED || ++phase > ALL) return;
    runPhase<P>(search);
  }
}

void MoveGenerator::generateAll(Player turn, const SearchState2Core& search, rating::LogProbVector& out) {
  if (turn == BLACK)
    generateAll<BLACK>(search, out);
  else
    generateAll<WHITE>(search, out);
}

void MoveGenerator::generateByPhase(Player turn, const SearchState2Core& search, std::vector<PhaseMoves>& out) {
  for (int p = INITIAL; p < PHASE_COUNT; ++p) {
    // INITIAL and SENTINEL have no operation; KING_ESCAPE runs first, which also copies the search
    // path into the rating context.
    if (p == INITIAL || p == SENTINEL) continue;
    phase = p;
    if (turn == BLACK)
      runPhase<BLACK>(search);
    else
      runPhase<WHITE>(search);
    // The list is emptied per phase but the marker keeps its marks, so a later phase still skips
    // moves an earlier one marked.
    out.push_back(PhaseMoves{PHASE_NAMES[p], moves});
    moves.clear();
    cursor = 0;
    // KING_ESCAPE lists moves only when the node is in check, where escapes are all it gets.
    if (p == KING_ESCAPE && !out.back().moves.empty()) break;
  }
}

void MoveGenerator::dump() const {
  std::cerr << "generator " << phase << " index " << cursor << " limit " << limit << " tried " << tried << "\n"
            << moves.size() << "\n"
            << moves;
}

template bool givesCheckForCosts<BLACK>(const state::NumEffectState&, Move);
template bool givesCheckForCosts<WHITE>(const state::NumEffectState&, Move);
template bool isMatingPawnDrop<BLACK>(const state::NumEffectState&, Move);
template bool isMatingPawnDrop<WHITE>(const state::NumEffectState&, Move);
template bool passesRootFilter<BLACK>(const state::NumEffectState&, Move);
template bool passesRootFilter<WHITE>(const state::NumEffectState&, Move);
template rating::MoveLogProb MoveGenerator::nextTacticalMove<BLACK>(const SearchState2Core&);
template rating::MoveLogProb MoveGenerator::nextTacticalMove<WHITE>(const SearchState2Core&);
template rating::MoveLogProb MoveGenerator::nextMove<BLACK>(const SearchState2Core&);
template rating::MoveLogProb MoveGenerator::nextMove<WHITE>(const SearchState2Core&);
template void MoveGenerator::generateAll<BLACK>(const SearchState2Core&, rating::LogProbVector&);
template void MoveGenerator::generateAll<WHITE>(const SearchState2Core&, rating::LogProbVector&);

}  // namespace zuk::search

/*
 * Defines the phase operations, which the generator's driver dispatches through a per-player table
 * indexed by phase; INITIAL and SENTINEL have none. Each operation appends to the shared `moves`
 * list: escapes when in check, moves onto the last move's destination, moves breaking a recorded
 * mate threat, captures of six piece kinds, and late either promotions and pawn captures (exchange
 * mode) or the full rated list (rating mode). Rating mode prices moves with the shared model and
 * filters them through the marker; exchange mode prices by exchange value, EXCHANGE_COST_BASE
 * minus the gain, and appends unmarked.
 */
#include "core/ptype_table.h"
#include "move_generation/all_moves.h"
#include "move_generation/break_threatmate.h"
#include "move_generation/escape.h"
#include "move_generation/move_to.h"
#include "move_generation/promotion.h"
#include "rating/feature_set.h"
#include "search/move_generator.h"
#include "search/search_state2.h"
#include "search/simple_hash_record.h"

#include <algorithm>

namespace zuk::search {

namespace {

using move_generation::MoveStore;
using move_generation::MoveVector;

// More moves than any one square can receive from one player (every attacker in both forms), so
// that a candidate list with this much room left takes the moves onto one more square.
constexpr int ROOM_FOR_ONE_SQUARE = 48;

// Places the kind's bits in the 32-bit half of the mask that maskIndex names.
PieceMask kindMask(Ptype kind) {
  return PieceMask(static_cast<std::uint64_t>(PtypeTable::maskBits(kind)) << (32 * PtypeTable::maskIndex(kind)));
}

// Every move of P onto the squares of the opponent's pieces of this kind that P attacks, by
// increasing piece number.
template <Player P>
void appendCapturesOfKind(const state::NumEffectState& state, Ptype kind, MoveStore& store) {
  PieceMask targets = state.onBoardMask(alt(P)) & state.effectedMask(P) & kindMask(kind);
  // Once the store has less than ROOM_FOR_ONE_SQUARE left, the remaining, higher-numbered targets
  // are skipped, so no square's moves are cut off part way.
  while (targets.any() && store.room() >= ROOM_FOR_ONE_SQUARE) {
    const int number = targets.takeOneBit();
    move_generation::generateMovesToSquare<P>(state, state.pieceWord(number).square(), store);
  }
}

}  // namespace

// Indexed by phase in enum order; FINISHED lies past the end, and every caller stops before
// running a phase beyond ALL.
template <Player P>
const MoveGenerator::PhaseOperation MoveGenerator::PHASE_OPERATIONS[PHASE_COUNT] = {
    nullptr,
    &MoveGenerator::kingEscapePhase<P>,
    &MoveGenerator::takeBackPhase<P>,
    &MoveGenerator::breakThreatmatePhase<P>,
    &MoveGenerator::tacticalPhase<P>,
    nullptr,
    &MoveGenerator::tesujiPhase<P>,
    &MoveGenerator::allMovesPhase<P>,
};

template <Player P>
void MoveGenerator::runPhase(const SearchState2Core& search) {
  const PhaseOperation operation = PHASE_OPERATIONS<P>[phase];
  if (operation != nullptr) (this->*operation)(search);
}

template <Player P>
void MoveGenerator::kingEscapePhase(const SearchState2Core& search) {
  // Done whether or not the node is in check, and KING_ESCAPE is the first phase run at a node.
  context.history = search.path;
  if (!recordInCheck()) return;
  const state::NumEffectState& state = search.state;
  MoveVector escapes;
  {
    MoveStore store(escapes);
    move_generation::generateEscapeMoves<P>(state, state.kingPiece(P), store);
  }
  // A single escape is listed at a fixed cost without consulting the model.
  if (escapes.size() == 1) {
    append(escapes[0], SINGLE_ESCAPE_COST);
    return;
  }
  const rating::FeatureSet& model = *ratingModel();
  // Each escape's cost is held to the limit, so none is left out for cost: with limit 150, an
  // escape rated 300 is listed at 150.
  for (const Move move : escapes) append(move, std::min(model.logProbKingEscape(state, context, move), limit));
  moves.sortByCost();
}

template <Player P>
void MoveGenerator::takeBackPhase(const SearchState2Core& search) {
  // The destination of the move that led here; index 0 means there is none.
  const Position target = search.path.lastMove().to();
  if (target.index() == 0) return;
  const state::NumEffectState& state = search.state;
  if (exchangeMode) {
    takeBackByExchange<P>(state, target);
    return;
  }
  MoveVector candidates;
  {
    MoveStore store(candidates);
    move_generation::generateMovesToSquare<P>(state, target, store);
  }
  const rating::FeatureSet& model = *ratingModel();
  // With limit 150 the cap is 150; with limit 500 it is EARLY_COST_CAP, 200.
  const int cap = std::min(limit, static_cast<int>(EARLY_COST_CAP));
  for (const Move move : candidates) {
    const int cost = model.logProbTakeBack(state, context, move);
    if (cost <= cap) appendIfNew(state, move, cost);
  }
  moves.sortByCost();
}

template <Player P>
void MoveGenerator::takeBackByExchange(const state::NumEffectState& state, Position square) {
  MoveVector candidates;
  {
    MoveStore store(candidates);
    move_generation::generateMovesToSquare<P>(state, square, store);
  }
  for (const Move move : candidates) {
    const int value = exchangeValueOf(state, move);
    // Only trades that lose nothing are kept: a gain of 300 is listed at 19700, an even trade at
    // 20000.
    if (value >= 0) append(move, EXCHANGE_COST_BASE - value);
  }
  moves.sortByCostDescending();
}

template <Player P>
void MoveGenerator::breakThreatmatePhase(const SearchState2Core& search) {
  const Move threat = record->qrecord.threatmate.threatmateMove(P);
  if (threat.to().index() == 0) return;
  const state::NumEffectState& state = search.state;
  // The generator appends straight into `moves`, with the limit, bypassing appendIfNew.
  move_generation::generateBreakThreatmate<P>(limit, state, threat, moves);
  // Marking afterwards lets this phase list a move an earlier phase gave, while TACTICAL and ALL
  // still skip these.
  for (const rating::MoveLogProb& entry : moves) marker.registerIfNew(state, entry.move);
}

template <Player P>
void MoveGenerator::tacticalPhase(const SearchState2Core& search) {
  const state::NumEffectState& state = search.state;
  MoveVector candidates;
  {
    MoveStore store(candidates);
    for (const Ptype kind : {LANCE, BISHOP, ROOK, KNIGHT, SILVER, GOLD}) appendCapturesOfKind<P>(state, kind, store);
  }
  addRatedMoves<P>(state, candidates);
}

template <Player P>
void MoveGenerator::tesujiPhase(const SearchState2Core& search) {
  // TESUJI produces moves only in exchange mode and ALL only in rating mode, so each mode has one
  // late phase.
  if (!exchangeMode) return;
  const state::NumEffectState& state = search.state;
  MoveVector candidates;
  {
    MoveStore store(candidates);
    move_generation::generatePromotions<P>(state, store);
    appendCapturesOfKind<P>(state, PAWN, store);
  }
  addRatedMoves<P>(state, candidates);
}

template <Player P>
void MoveGenerator::allMovesPhase(const SearchState2Core& search) {
  if (exchangeMode) return;
  const state::NumEffectState& state = search.state;
  rating::LogProbVector rated;
  ratingModel()->generateLogProb(state, context, limit, rated, relaxCosts);
  // With limit 500, a capture the model rates 700 is lowered to 400 and listed; with limit 350
  // nothing is lowered and it is dropped.
  const bool lowerForcing = limit >= FORCING_COST;
  for (const rating::MoveLogProb& entry : rated) {
    const Move move = entry.move;
    // The model rates every move of the full list, a pawn drop that mates among them; the rules
    // forbid it, so it must never reach the searcher.
    if (isMatingPawnDrop<P>(state, move)) continue;
    int cost = entry.logProb;
    // Quiet checks are lowered only when relaxCosts is set.
    if (lowerForcing && (move.isCapture() || move.isPromotion() || (relaxCosts && givesCheckForCosts<P>(state, move))))
      cost = std::min(cost, static_cast<int>(FORCING_COST));
    // appendIfNew drops moves an earlier phase or the table move marked.
    if (cost <= limit) appendIfNew(state, move, cost);
  }
}

template <Player P>
void MoveGenerator::addRatedMoves(const state::NumEffectState& state, const MoveVector& candidates) {
  // Exchange mode uses no model and appends unmarked, like takeBackByExchange.
  if (exchangeMode) {
    for (const Move move : candidates) {
      const int value = exchangeValueOf(state, move);
      if (value >= 0) append(move, EXCHANGE_COST_BASE - value);
    }
    return;
  }
  const rating::FeatureSet& model = *ratingModel();
  for (const Move move : candidates) {
    const int cost = model.logProb(state, context, move);
    // The cap is EARLY_COST_CAP alone, not also the limit as in takeBackPhase.
    if (cost <= EARLY_COST_CAP) appendIfNew(state, move, cost);
  }
}

#define ZUK_INSTANTIATE_PHASES(P)                                                                 \
  template void MoveGenerator::runPhase<P>(const SearchState2Core&);                              \
  template void MoveGenerator::kingEscapePhase<P>(const SearchState2Core&);                       \
  template void MoveGenerator::takeBackPhase<P>(const SearchState2Core&);                         \
  template void MoveGenerator::breakThreatmatePhase<P>(const SearchState2Core&);                  \
  template void MoveGenerator::tacticalPhase<P>(const SearchState2Core&);                         \
  template void MoveGenerator::tesujiPhase<P>(const SearchState2Core&);                           \
  template void MoveGenerator::allMovesPhase<P>(const SearchState2Core&);                         \
  template void MoveGenerator::addRatedMoves<P>(const state::NumEffectState&, const MoveVector&); \
  template void MoveGenerator::takeBackByExchange<P>(const state::NumEffectState&, Position);

ZUK_INSTANTIATE_PHASES(BLACK)
ZUK_INSTANTIATE_PHASES(WHITE)

#undef ZUK_INSTANTIATE_PHASES

}  // namespace zuk::search

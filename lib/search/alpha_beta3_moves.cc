// The staged move generator of AlphaBeta3: a node's moves in eight phases, each list built only
// when the phases before it are used up, so that a node cut off early never rates its moves.
//
//   0  start: the escapes when in check (then phase 1), else on to phase 2
//   1  the escapes, then the end: a node in check with escapes gets nothing else
//   2  the null move, off the principal line and out of check
//   3  one recapture on the square of the move that led here
//   4  captures with a gain in the exchange, of the most valuable victim kind that has one
//   5  killers: the refutations of the last move, then those of the ply
//   6  captures of a piece worth at least the capturer, by capture key
//   7  every move: rated on an open window or from limit 800, otherwise by capture key (in
//      generator order up to limit 300); near the horizon of a quiet node the board moves alone
//
// Moves may come more than once (the node search skips only its best move so far).
#include "core/ptype_eval_table.h"
#include "eval/see.h"
#include "game/move_stack.h"
#include "move_generation/all_moves.h"
#include "move_generation/escape.h"
#include "move_generation/move_to.h"
#include "move_generation/promotion.h"
#include "rating/feature_set.h"
#include "rating/move_rating_context.h"
#include "rating/rated_move.h"
#include "search/alpha_beta3.h"

#include <algorithm>

namespace zuk::search {
namespace {

using move_generation::MoveStore;
using move_generation::MoveVector;

constexpr Ptype CAPTURE_VICTIMS[6] = {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE};
constexpr int RATING_LIMIT = 2000;
constexpr int SORTED_LIST_LIMIT = 300;
constexpr int RATED_LIST_LIMIT = 800;
constexpr int FUTILE_NODE_MARGIN = 4096;

int typeValue(Ptype t) { return t == PTYPE_EMPTY ? 0 : PtypeEvalTable::value(t); }

// Appends P's moves onto every opponent piece of the basic kind on the board, in piece order.
template <Player P>
void appendCapturesOf(const state::NumEffectState& state, Ptype kind, MoveStore& store) {
  const PieceNumberRange range = pieceNumberRange(kind);
  for (int number = range.first; number < range.limit; ++number) {
    const Piece piece = state.pieceWord(number);
    if (piece.owner() == alt(P) && piece.isOnBoard())
      move_generation::generateMovesToSquare<P>(state, piece.square(), store);
  }
}

// Appends the moves of the scratch list that gain in the exchange.
void appendWinning(const state::NumEffectState& state, const MoveVector& scratch, MoveVector& out) {
  const PieceMask none;
  for (const Move m : scratch)
    if (eval::computeSee(state, m, none, none) > 0) out.pushBack(m);
}

// Larger first: what the capture wins, less the mover's value when the square is defended;
// promotions first among equal keys.
template <Player P>
void sortByCaptureKey(const state::NumEffectState& state, MoveVector& moves) {
  struct Keyed {
    int key;
    Move move;
  };
  Keyed keyed[Move::MAX_UNIQ_MOVES];
  const int n = static_cast<int>(moves.size());
  for (int i = 0; i < n; ++i) {
    const Move m = moves[i];
    int key = m.isCapture() ? typeValue(m.capturePtype()) : 0;
    if (state.hasEffectAt(alt(P), m.to())) key -= typeValue(m.oldPtype());
    keyed[i] = {key, m};
  }
  std::sort(keyed, keyed + n, [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key > b.key;
    return a.move.isPromotion() && !b.move.isPromotion();
  });
  for (int i = 0; i < n; ++i) moves[i] = keyed[i].move;
}

}  // namespace

template <Player P>
void AlphaBeta3::generateBestCaptures(NodeRecord& node) {
  node.moves.clear();
  MoveVector scratch;
  for (const Ptype kind : CAPTURE_VICTIMS) {
    scratch.clear();
    {
      MoveStore store(scratch);
      appendCapturesOf<P>(state_, kind, store);
    }
    appendWinning(state_, scratch, node.moves);
    if (!node.moves.empty()) return;
  }
  scratch.clear();
  {
    MoveStore store(scratch);
    move_generation::generatePromotions<P>(state_, store);
  }
  appendWinning(state_, scratch, node.moves);
  if (!node.moves.empty()) return;
  scratch.clear();
  {
    MoveStore store(scratch);
    appendCapturesOf<P>(state_, PAWN, store);
  }
  appendWinning(state_, scratch, node.moves);
}

template <Player P>
void AlphaBeta3::generateCapturesByValue(NodeRecord& node) {
  node.moves.clear();
  MoveVector scratch;
  {
    MoveStore store(scratch);
    for (const Ptype kind : CAPTURE_VICTIMS) appendCapturesOf<P>(state_, kind, store);
    move_generation::generatePromotions<P>(state_, store);
    appendCapturesOf<P>(state_, PAWN, store);
  }
  for (const Move m : scratch) {
    const int captured = m.isCapture() ? typeValue(m.capturePtype()) : 0;
    if (captured >= typeValue(m.oldPtype())) node.moves.pushBack(m);
  }
  sortByCaptureKey<P>(state_, node.moves);
}

// Near the horizon of a quiet node off the principal line, with little hope of reaching alpha.
template <Player P>
bool AlphaBeta3::isFutileNode(const NodeRecord& previous, const NodeRecord& node) const {
  if (node.inCheck || previous.inCheck || node.nodeType == 0) return false;
  if (node.limit < 100) return true;
  return node.limit < 200 &&
         alpha_beta3::better<P>(node.alpha, node.eval.value() + alpha_beta3::favour<P>(FUTILE_NODE_MARGIN));
}

template <Player P>
void AlphaBeta3::generateRatedMoves(const NodeRecord& previous, NodeRecord& node) {
  node.moves.clear();
  if (isFutileNode<P>(previous, node)) {
    // The board moves alone: no drops, and no move twice.
    MoveStore store(node.moves);
    move_generation::generateBoardMoves<P>(state_, store);
    return;
  }
  if (node.alpha == node.beta && node.limit < RATED_LIST_LIMIT) {
    {
      MoveStore store(node.moves);
      move_generation::generateAllMoves<P>(state_, store);
    }
    if (node.limit > SORTED_LIST_LIMIT) sortByCaptureKey<P>(state_, node.moves);
    return;
  }
  rating::RatedMoveVector rated;
  rateAllMoves(rated);
  // Captures of a piece worth at least the mover came in phase 6.
  for (const rating::RatedMove& r : rated) {
    const Move m = r.move();
    if (m.isDrop() || (m.isCapture() ? typeValue(m.capturePtype()) : 0) < typeValue(m.oldPtype()))
      node.moves.pushBack(m);
  }
}

void AlphaBeta3::rateAllMoves(rating::RatedMoveVector& out) const {
  rating::MoveRatingContext context;
  context.make(state_);
  model_->generateRating(state_, context, RATING_LIMIT, out, true);
}

// Builds the list of the phase; false when the phase has nothing to offer.
template <Player P>
bool AlphaBeta3::enterPhase(NodeRecord& node, int phase) {
  node.phase = phase;
  node.listIndex = 0;
  switch (phase) {
    case 1: return true;  // the escapes are in the list already
    case 2:
      node.moves.clear();
      if (node.nodeType != 0 && !node.inCheck) node.moves.pushBack(Move::makePass(P));
      break;
    case 3:
      node.moves.clear();
      if (node.move.to() != Position::STAND()) {
        {
          MoveStore store(node.moves);
          move_generation::generateMovesToSquare<P>(state_, node.move.to(), store);
        }
        if (node.moves.size() > 1) node.moves.resize(1);
      }
      break;
    case 4: generateBestCaptures<P>(node); break;
    case 5: {
      node.moves.clear();
      shared_->bigramKillers.getMoves(state_, node.move, node.moves);
      // The tables outlive a search and a null move shifts the side to move against the ply, so
      // a stored move may be the other side's: its piece would be moved as P's.
      node.moves.resize(static_cast<std::size_t>(
          std::remove_if(node.moves.begin(), node.moves.end(), [](Move m) { return m.player() != P; }) -
          node.moves.begin()));
      for (int slot = 0; slot < 2; ++slot) {
        const Move killer = shared_->killers.move(ply_, slot);
        if (killer.to() == Position::STAND()) break;  // an empty newest slot hides the older one
        if (killer.player() == P && state_.isMovePossibleQuiet(killer)) node.moves.pushBack(killer);
      }
      break;
    }
    case 6: generateCapturesByValue<P>(node); break;
    case 7:
      // The root has no previous node; its own record stands in (its check flag is tested anyway).
      generateRatedMoves<P>(stack_[ply_ > 0 ? ply_ - 1 : ply_], node);
      break;
  }
  return !node.moves.empty();
}

template <Player P>
Move AlphaBeta3::generateMoves() {
  NodeRecord& node = stack_[ply_];
  if (node.phase == 0) {
    node.moves.clear();
    node.listIndex = 0;
    if (node.inCheck) {
      MoveStore store(node.moves);
      move_generation::generateEscapeMoves<P>(state_, state_.kingPiece(P), store);
    }
    if (!node.moves.empty())
      enterPhase<P>(node, 1);
    else
      enterPhase<P>(node, 2);
    if (!node.moves.empty()) return node.moves[node.listIndex++];
  }
  for (;;) {
    if (node.listIndex < static_cast<int>(node.moves.size())) return node.moves[node.listIndex++];
    if (node.phase == 1 || node.phase == 7) return MOVE_INVALID;
    if (enterPhase<P>(node, node.phase + 1)) return node.moves[node.listIndex++];
  }
}

#define ZUK_INSTANTIATE(P)                                           \
  template Move AlphaBeta3::generateMoves<P>();                      \
  template void AlphaBeta3::generateBestCaptures<P>(NodeRecord&);    \
  template void AlphaBeta3::generateCapturesByValue<P>(NodeRecord&); \
  template void AlphaBeta3::generateRatedMoves<P>(const NodeRecord&, NodeRecord&);
ZUK_INSTANTIATE(BLACK)
ZUK_INSTANTIATE(WHITE)
#undef ZUK_INSTANTIATE

}  // namespace zuk::search

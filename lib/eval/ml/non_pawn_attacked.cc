/*
 * Keeps, for each side to move, the summed weights of the pieces under attack, kings and
 * unpromoted pawns left out. Each counted piece contributes two table entries, one indexed by its
 * offset from the opposing king and one by its offset from its own king, both under a class built
 * from its type, its defended state and the side to move; Black's pieces add and White's subtract.
 * eval builds both sums from scratch, and evalWithUpdate adjusts them after a move by comparing
 * the masks stored before it (non_pawn_effected_mask) with the position's masks after it.
 */
#include "eval/ml/non_pawn_attacked.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt NonPawnAttacked::base[64];
alignas(16) MultiInt NonPawnAttacked::table[SIZE];

namespace {

// The king numbers, removed from the effected masks because kings never count.
constexpr PieceMask KINGS(KING_NUMBER_RANGE.bits());

// An index 0-152: 17 per file of distance plus the rank offset seen from owner's side, shifted by
// 8; for BLACK on (3,7) with the king on (5,8), dy = -1 and the index is 34 - 1 + 8 = 41.
int kingOffset(Player owner, Position square, Position king) {
  const int dy = owner == BLACK ? square.y() - king.y() : king.y() - square.y();
  return 17 * std::abs(square.x() - king.x()) + dy + 8;
}

// Adds (sign +1) or removes (-1) the contribution of a piece of `owner` on `square`.
void contribute(const NumEffectState& state, OpenMidEndingEval& eval, Player owner, Position square, int t,
                bool defended, int sign) {
  const int attacking = kingOffset(owner, square, state.kingSquareOf(alt(owner)));
  const int own = kingOffset(owner, square, state.kingSquareOf(owner));
  // Black's entries add and White's subtract; a removal swaps the sign, so removing exactly undoes
  // an addition made with the same arguments.
  const bool negate = (owner == BLACK) != (sign > 0);
  for (int s = 0; s < 2; ++s) {
    const int c = NonPawnAttacked::attackClass(owner, t, defended, s);
    // The second half starts at 9792 = 64 x 153; only the first half, measured from the opposing
    // king, carries the folded base weights.
    const MultiInt v = NonPawnAttacked::table[c * 153 + attacking] + NonPawnAttacked::table[9792 + c * 153 + own];
    if (negate)
      eval.non_pawn_attacked[s] -= v;
    else
      eval.non_pawn_attacked[s] += v;
  }
}

// The attacked pieces of `owner` whose attacked or defended state changed, in both directions.
void updateChanged(const NumEffectState& state, OpenMidEndingEval& eval, Player owner, PieceMask pieces,
                   PieceMask attackedBefore, PieceMask attackedAfter, PieceMask defendedBefore,
                   PieceMask defendedAfter) {
  pieces.forEach([&](int number) {
    const bool wasAttacked = attackedBefore.test(number), isAttacked = attackedAfter.test(number);
    const bool wasDefended = defendedBefore.test(number), isDefended = defendedAfter.test(number);
    // Pieces attacked neither before nor after never had an entry and need none.
    if (!wasAttacked && !isAttacked) return;
    if (wasAttacked == isAttacked && wasDefended == isDefended) return;
    const Piece piece = state.pieceWord(number);
    // The old contribution goes with the old defended state and the new one comes with the new;
    // square and type are current, which holds for every piece the caller passes, since the mover
    // and the captured piece are handled apart.
    if (wasAttacked) contribute(state, eval, owner, piece.square(), piece.ptype(), wasDefended, -1);
    if (isAttacked) contribute(state, eval, owner, piece.square(), piece.ptype(), isDefended, +1);
  });
}

}  // namespace

void NonPawnAttacked::setUpBase(const Weights& weights) { copyStageMajor(weights, base, 64); }

void NonPawnAttacked::setUp(const Weights& weights) {
  copyStageMajor(weights, table, SIZE);
  // Folds each class's base into all 153 entries measured from the attacking king, so contribute
  // gets base plus offset weight from one lookup.
  for (int c = 0; c < 64; ++c)
    for (int j = 0; j < 153; ++j) table[c * 153 + j] += base[c];
}

PieceMask NonPawnAttacked::candidates(const NumEffectState& state, Player owner) {
  // Pawn numbers count only once promoted.
  const PieceMask promotedPawns = state.promotedMask() & PieceMask(PAWN_NUMBER_RANGE.bits());
  const PieceMask others(~(PAWN_NUMBER_RANGE.bits() | KING_NUMBER_RANGE.bits()));
  return state.onBoardMask(owner) & (promotedPawns | others);
}

void NonPawnAttacked::eval(const NumEffectState& state, OpenMidEndingEval& eval) {
  eval.non_pawn_attacked[0] = MultiInt();
  eval.non_pawn_attacked[1] = MultiInt();
  for (Player owner : {BLACK, WHITE}) {
    const PieceMask attacked = candidates(state, owner) & state.effectedMask(alt(owner));
    const PieceMask defended = state.effectedMask(owner);
    (attacked & defended).forEach([&](int n) {
      contribute(state, eval, owner, state.pieceWord(n).square(), state.pieceWord(n).ptype(), true, +1);
    });
    (attacked - defended).forEach([&](int n) {
      contribute(state, eval, owner, state.pieceWord(n).square(), state.pieceWord(n).ptype(), false, +1);
    });
  }
}

template <Player P>
void NonPawnAttacked::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  constexpr Player Q = alt(P);
  // A king move changes every offset measured from that king, so both sums are rebuilt.
  if (move.ptype() == KING) {
    NonPawnAttacked::eval(state, eval);
    return;
  }
  // Before the move: op holds the pieces P had effect on, oq those Q had effect on; np and nq are
  // the same after the move, without kings and unpromoted pawns.
  const PieceMask op = eval.non_pawn_effected_mask[playerToIndex(P)] - KINGS;
  const PieceMask oq = eval.non_pawn_effected_mask[playerToIndex(Q)] - KINGS;
  const PieceMask promoted = state.promotedMask();
  const PieceMask pawns(PAWN_NUMBER_RANGE.bits());
  const PieceMask np = (state.effectedMask(P) - KINGS) - (pawns - promoted);
  const PieceMask nq = (state.effectedMask(Q) - KINGS) - (pawns - promoted);
  const PieceMask bp = state.onBoardMask(P), bq = state.onBoardMask(Q);
  // The number of the piece now on the destination, that is the mover.
  const int mover = state.boardWord(move.to()).number();
  // The mover's old entry was made with its origin square and its type before the move.
  if (!move.isDrop() && oq.test(mover)) contribute(state, eval, P, move.from(), move.oldPtype(), op.test(mover), -1);
  if (nq.test(mover)) contribute(state, eval, P, move.to(), move.ptype(), np.test(mover), +1);
  if (move.isCapture() && move.capturePtype() != PAWN) {
    // The captured piece was under P's effect before the move and now stands on neither board; its
    // entry is removed with Q as owner and its defended state from before the move.
    const PieceMask gone = op - bp - bq;
    if (gone.any()) contribute(state, eval, Q, move.to(), move.capturePtype(), oq.test(gone.lowestNumber()), -1);
  }
  PieceMask others = bp;
  // The mover is left out because its entries were handled above with its old and new squares.
  others.reset(mover);
  updateChanged(state, eval, P, others, oq, nq, op, np);
  updateChanged(state, eval, Q, bq, op, np, oq, nq);
}

template void NonPawnAttacked::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void NonPawnAttacked::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

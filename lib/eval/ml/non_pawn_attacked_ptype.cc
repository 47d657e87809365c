/*
 * Keeps, for each side to move, a sum of weights over every pair of an attacked piece and one of
 * its attackers, indexed by the attacked piece's class (as NonPawnAttacked builds it) and the
 * attacker's type; Black's attacked pieces add and White's subtract. Each counted piece's attacker
 * set is stored in attacker_mask, so an update can remove exactly the entries it once added. eval
 * builds everything from scratch; evalWithUpdate handles the mover and the captured piece, then
 * hands each side's other pieces to updateSide, which either redoes a piece whose attacked or
 * defended state changed or applies only the difference of its attackers.
 */
#include "eval/ml/non_pawn_attacked_ptype.h"

#include "core/piece_numbers.h"
#include "eval/ml/non_pawn_attacked.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

namespace zuk::eval::ml {

using state::NumEffectState;

// 64 attack classes x 16 attacker types, index 16 c + a.
alignas(16) MultiInt NonPawnAttackedPtype::table[1024];

namespace {

constexpr PieceMask KINGS(KING_NUMBER_RANGE.bits());

// The types the entries of a removal were added with: the captured piece's type on the board and
// the mover's type before the move; every other attacker has its current type.
struct RemovalTypes {
  // -1 marks that there is no such piece, so of then falls back to the current type.
  int captured = -1, capturedType = 0;
  int mover = -1, moverType = 0;

  // After a capture the captured piece's current type is no longer the one it was counted with,
  // and a promotion changes the mover's type; removals must use the type an entry was added with,
  // or the sums drift.
  int of(const NumEffectState& state, int number) const {
    if (number == captured) return capturedType;
    if (number == mover) return moverType;
    return state.pieceWord(number).ptype();
  }
};

// The entries of one counted piece of `owner` with type t for its attackers, added (sign +1) or
// removed (-1); `typeOf` names each attacker's type.
template <class TypeOf>
void entries(OpenMidEndingEval& eval, Player owner, int t, bool defended, PieceMask attackers, int sign,
             TypeOf&& typeOf) {
  const bool negate = (owner == BLACK) != (sign > 0);
  // Each pair contributes to both side-to-move sums, so both classes are taken at once; for a
  // BLACK piece of type 5, defended, class c1 = 5 + 16 = 21, and an attacker of type 3 reads entry
  // 16 * 21 + 3 = 339.
  const int c0 = NonPawnAttacked::attackClass(owner, t, defended, 0);
  const int c1 = NonPawnAttacked::attackClass(owner, t, defended, 1);
  attackers.forEach([&](int number) {
    const int a = typeOf(number);
    if (negate) {
      eval.non_pawn_attacked_ptype[0] -= NonPawnAttackedPtype::table[16 * c0 + a];
      eval.non_pawn_attacked_ptype[1] -= NonPawnAttackedPtype::table[16 * c1 + a];
    } else {
      eval.non_pawn_attacked_ptype[0] += NonPawnAttackedPtype::table[16 * c0 + a];
      eval.non_pawn_attacked_ptype[1] += NonPawnAttackedPtype::table[16 * c1 + a];
    }
  });
}

// The pieces of the side other than the piece's owner that attack its square.
PieceMask attackersOf(const NumEffectState& state, int number) {
  const Piece piece = state.pieceWord(number);
  return state.attackersOf(alt(piece.owner()), piece.square());
}

// The pieces of `owner` other than the mover and the captured piece, with the attacked masks
// (by the other side) and defended masks (by owner) before and after, and the changed-attack
// mask of the attacking side.
struct Side {
  Player owner;
  PieceMask pieces, attackedBefore, attackedAfter, defendedBefore, defendedAfter, changed;
};

void updateSide(const NumEffectState& state, OpenMidEndingEval& eval, const Side& side, const RemovalTypes& removal,
                Move move) {
  const auto current = [&](int n) { return static_cast<int>(state.pieceWord(n).ptype()); };
  const auto removed = [&](int n) { return removal.of(state, n); };
  side.pieces.forEach([&](int number) {
    const bool wasAttacked = side.attackedBefore.test(number), isAttacked = side.attackedAfter.test(number);
    // Never attacked: nothing was stored and nothing is added.
    if (!wasAttacked && !isAttacked) return;
    const bool wasDefended = side.defendedBefore.test(number), isDefended = side.defendedAfter.test(number);
    const int t = state.pieceWord(number).ptype();
    PieceMask& stored = eval.attacker_mask[number];
    // A piece newly attacked, no longer attacked, or with a changed defended state has its whole
    // contribution redone, since every one of its entries depends on its class.
    if (!wasAttacked || !isAttacked || wasDefended != isDefended) {
      // Entries are removed with the stored attackers, the set they were added with, before the
      // mask is replaced.
      if (wasAttacked) entries(eval, side.owner, t, wasDefended, stored, -1, removed);
      if (isAttacked) {
        stored = attackersOf(state, number);
        entries(eval, side.owner, t, isDefended, stored, +1, current);
      }
      return;
    }
    // Same class as before: if the attacking side's effect on this piece did not change, neither
    // did its attackers.
    if (!side.changed.test(number)) return;
    PieceMask before = stored, after = attackersOf(state, number);
    stored = after;
    // The captured piece was one of the attackers; its entry goes with the type it had on the
    // board.
    if (removal.captured >= 0 && before.test(removal.captured)) {
      entries(eval, side.owner, t, isDefended, PieceMask(std::uint64_t{1} << removal.captured), -1, removed);
      before.reset(removal.captured);
    }
    // A promoting mover that attacked both before and after would drop out of both differences
    // below and keep its old type's entry, so it is removed with the old type and added with the
    // new one here.
    if (move.isPromotion() && removal.mover >= 0) {
      const PieceMask mover(std::uint64_t{1} << removal.mover);
      if (before.test(removal.mover)) {
        entries(eval, side.owner, t, isDefended, mover, -1, removed);
        before.reset(removal.mover);
      }
      if (after.test(removal.mover)) {
        entries(eval, side.owner, t, isDefended, mover, +1, current);
        after.reset(removal.mover);
      }
    }
    // Attackers that left are removed with the types they were added with; new ones are added with
    // their current types.
    entries(eval, side.owner, t, isDefended, before - after, -1, removed);
    entries(eval, side.owner, t, isDefended, after - before, +1, current);
  });
}

}  // namespace

void NonPawnAttackedPtype::setUp(const Weights& weights) {
  copyStageMajor(weights, table, 1024);
}

void NonPawnAttackedPtype::eval(const NumEffectState& state, OpenMidEndingEval& eval) {
  eval.non_pawn_attacked_ptype[0] = MultiInt();
  eval.non_pawn_attacked_ptype[1] = MultiInt();
  const auto current = [&](int n) { return static_cast<int>(state.pieceWord(n).ptype()); };
  for (Player owner : {BLACK, WHITE}) {
    const PieceMask attacked = NonPawnAttacked::candidates(state, owner) & state.effectedMask(alt(owner));
    attacked.forEach([&](int number) {
      eval.attacker_mask[number] = attackersOf(state, number);
      // Defended means the owner's own side has effect on the piece.
      entries(eval, owner, state.pieceWord(number).ptype(), state.effectedMask(owner).test(number),
              eval.attacker_mask[number], +1, current);
    });
  }
}

template <Player P>
void NonPawnAttackedPtype::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  constexpr Player Q = alt(P);
  const PieceMask op = eval.non_pawn_effected_mask[playerToIndex(P)] - KINGS;
  const PieceMask oq = eval.non_pawn_effected_mask[playerToIndex(Q)] - KINGS;
  const PieceMask unpromotedPawns = PieceMask(PAWN_NUMBER_RANGE.bits()) - state.promotedMask();
  const PieceMask np = (state.effectedMask(P) - KINGS) - unpromotedPawns;
  const PieceMask nq = (state.effectedMask(Q) - KINGS) - unpromotedPawns;
  const PieceMask bp = state.onBoardMask(P), bq = state.onBoardMask(Q);
  const int mover = state.boardWord(move.to()).number();
  // For a drop t0 is the dropped type, the same as t1.
  const int t0 = move.isDrop() ? move.ptype() : move.oldPtype();
  const int t1 = move.ptype();
  RemovalTypes removal;
  removal.mover = mover;
  removal.moverType = t0;
  // A captured unpromoted pawn never had entries, so only other captures are looked for.
  if (move.isCapture() && move.capturePtype() != PAWN) {
    const PieceMask gone = op - bp - bq;
    if (gone.any()) {
      removal.captured = gone.lowestNumber();
      removal.capturedType = move.capturePtype();
    }
  }
  const auto current = [&](int n) { return static_cast<int>(state.pieceWord(n).ptype()); };
  const auto removed = [&](int n) { return removal.of(state, n); };
  // A pawn that was unpromoted before this move had no entries to remove, even if it promotes now.
  if (!move.isDrop() && t0 != PAWN && oq.test(mover))
    entries(eval, P, t0, op.test(mover), eval.attacker_mask[mover], -1, removed);
  if (nq.test(mover)) {
    eval.attacker_mask[mover] = attackersOf(state, mover);
    entries(eval, P, t1, np.test(mover), eval.attacker_mask[mover], +1, current);
  }
  // The captured piece's own entries, as an attacked piece, go with its type on the board and its
  // defended state from before the move.
  if (removal.captured >= 0)
    entries(eval, Q, removal.capturedType, oq.test(removal.captured), eval.attacker_mask[removal.captured], -1,
            removed);
  PieceMask others = bp;
  others.reset(mover);
  // P's pieces are attacked by Q, so Q's changed-effect set tells which of them may have new
  // attackers; the Q side uses P's set.
  updateSide(state, eval, Side{P, others, oq, nq, op, np, state.effectedChanged(Q)}, removal, move);
  updateSide(state, eval, Side{Q, bq, op, np, oq, nq, state.effectedChanged(P)}, removal, move);
}

template void NonPawnAttackedPtype::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void NonPawnAttackedPtype::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

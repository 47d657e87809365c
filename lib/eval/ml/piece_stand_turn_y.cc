/*
 * Two hand terms. PieceStandTurn keeps one value per side to move, adding each non-pawn hand
 * piece's entry by whether its holder is the one to move. PieceStandY values each hand piece by
 * the ranks of both kings as its holder sees them, read from per-kind running sums. Both are
 * computed from scratch first and then updated per move from the hand counts after the move, which
 * pick the ordinal of the piece that arrived or left.
 */
#include "eval/ml/piece_stand_turn_y.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/piece_stand_value.h"

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt PieceStandTurn::table_[DIMENSION];
alignas(16) MultiInt PieceStandY::opponentKing_[360];
alignas(16) MultiInt PieceStandY::ownKing_[360];
alignas(16) MultiInt PieceStandY::opponentKingSum_[SUM_SIZE];
alignas(16) MultiInt PieceStandY::ownKingSum_[SUM_SIZE];

namespace {

constexpr int BLACK_TO_MOVE = 0;
constexpr int WHITE_TO_MOVE = 1;
constexpr int NOT_TO_MOVE = 0;
constexpr int TO_MOVE = 1;

// A king's rank as `viewer` sees it, minus 1.
int rankSeenBy(Player viewer, Position king) { return viewer == BLACK ? king.y() - 1 : 9 - king.y(); }

// One piece of P's hand with this ordinal, added (+1) or taken away (-1).
template <Player P>
void turnPiece(MultiInt (&values)[PLAYER_SIZE], int ordinal, int direction) {
  // BLACK gaining or WHITE losing a piece adds, and the other two cases subtract. Each slot takes
  // the entry for whether P is the side to move in that slot.
  if ((P == BLACK) == (direction > 0)) {
    values[BLACK_TO_MOVE] += PieceStandTurn::entry(P == BLACK ? TO_MOVE : NOT_TO_MOVE, ordinal);
    values[WHITE_TO_MOVE] += PieceStandTurn::entry(P == BLACK ? NOT_TO_MOVE : TO_MOVE, ordinal);
  } else {
    values[BLACK_TO_MOVE] -= PieceStandTurn::entry(P == BLACK ? TO_MOVE : NOT_TO_MOVE, ordinal);
    values[WHITE_TO_MOVE] -= PieceStandTurn::entry(P == BLACK ? NOT_TO_MOVE : TO_MOVE, ordinal);
  }
}

}  // namespace

void PieceStandTurn::setUp(const Weights& weights) {
  // Three stage blocks of DIMENSION weights.
  for (int i = 0; i < DIMENSION; ++i)
    table_[i] = MultiInt(weights[i], weights[DIMENSION + i], weights[2 * DIMENSION + i]);
}

void PieceStandTurn::eval(const NumEffectState& state, MultiInt (&values)[PLAYER_SIZE]) {
  values[BLACK_TO_MOVE] = MultiInt();
  values[WHITE_TO_MOVE] = MultiInt();
  for (Ptype kind : PIECE_STAND_ORDER) {
    if (kind == PAWN) continue;
    // A count of n adds the ordinals handOrdinal(kind, t) for t = 0..n-1.
    for (int t = 0; t < state.handCount(BLACK, kind); ++t) turnPiece<BLACK>(values, handOrdinal(kind, t), +1);
    for (int t = 0; t < state.handCount(WHITE, kind); ++t) turnPiece<WHITE>(values, handOrdinal(kind, t), +1);
  }
}

void PieceStandTurn::eval(const NumEffectState& state, OpenMidEndingEval& object) {
  eval(state, object.piece_stand_turn);
}

template <Player P>
void PieceStandTurn::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  if (move.isDrop()) {
    const Ptype kind = move.ptype();
    // The state is after the drop, so the count has already fallen: dropping from 2 silvers leaves
    // 1, and t = 1 is the piece that went.
    if (kind != PAWN) turnPiece<P>(eval.piece_stand_turn, handOrdinal(kind, state.handCount(P, kind)), -1);
  } else if (move.isCapture()) {
    const Ptype kind = unpromote(move.capturePtype());
    // Hands hold unpromoted pieces. The count already includes the captured piece, so it is t =
    // count - 1, and a first capture gives t = 0.
    if (kind != PAWN) turnPiece<P>(eval.piece_stand_turn, handOrdinal(kind, state.handCount(P, kind) - 1), +1);
  }
}

template void PieceStandTurn::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PieceStandTurn::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

void PieceStandY::setUp(const Weights& weights) {
  for (int i = 0; i < DIMENSION; ++i) {
    const MultiInt value(weights[i], weights[DIMENSION + i], weights[2 * DIMENSION + i]);
    // The first 360 weights of each stage block are keyed by the opponent king's rank and the rest
    // by the own king's; both are indexed 40 * rank + ordinal.
    if (i < 360)
      opponentKing_[i] = value;
    else
      ownKing_[i - 360] = value;
  }
  for (int r = 0; r < 9; ++r)
    for (int k = 0; k < 7; ++k) {
      const Ptype kind = PIECE_STAND_ORDER[k];
      const int pieces = pieceNumberRange(kind).limit - pieceNumberRange(kind).first;
      MultiInt opponent, own;
      for (int j = 0; j <= pieces; ++j) {
        // Entry j holds the sum of the first j pieces' weights, in blocks of 133 = 7 * 19 per rank
        // and 19 per kind, so j = 0 holds 0 and j = 1 holds the first piece's weight.
        opponentKingSum_[133 * r + 19 * k + j] = opponent;
        ownKingSum_[133 * r + 19 * k + j] = own;
        // Stops right after storing the full count, so no ordinal past the last piece of the kind
        // is read.
        if (j == pieces) break;
        opponent += opponentKing_[40 * r + handOrdinal(kind, j)];
        own += ownKing_[40 * r + handOrdinal(kind, j)];
      }
    }
}

MultiInt PieceStandY::eval(const NumEffectState& state) {
  MultiInt result;
  for (Player holder : {BLACK, WHITE}) {
    // ro is the opponent king's rank and rw the holder's own king's rank, both as the holder sees
    // them.
    const int ro = rankSeenBy(holder, state.kingSquareOf(alt(holder)));
    const int rw = rankSeenBy(holder, state.kingSquareOf(holder));
    MultiInt value;
    for (int k = 0; k < 7; ++k) {
      const int n = state.handCount(holder, PIECE_STAND_ORDER[k]);
      value += opponentKingSum(ro, k, n);
      value += ownKingSum(rw, k, n);
    }
    // WHITE's hand counts against BLACK.
    if (holder == BLACK)
      result += value;
    else
      result -= value;
  }
  return result;
}

MultiInt PieceStandY::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

template <Player P>
void PieceStandY::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  // A king move shifts the rank that every hand piece is read with, so the whole term is
  // recomputed.
  if (move.ptype() == KING) {
    eval.piece_stand_y = PieceStandY::eval(state);
    return;
  }
  // Neither king moved, so these are the same ranks the stored value was built with.
  const int ro = rankSeenBy(P, state.kingSquareOf(alt(P)));
  const int rw = rankSeenBy(P, state.kingSquareOf(P));
  int ordinal;
  bool gained;
  if (move.isDrop()) {
    // The count after a drop is the ordinal of the piece that left; unlike PieceStandTurn, pawns
    // are not skipped here.
    ordinal = handOrdinal(move.ptype(), state.handCount(P, move.ptype()));
    gained = false;
  } else if (move.isCapture()) {
    const Ptype kind = unpromote(move.capturePtype());
    ordinal = handOrdinal(kind, state.handCount(P, kind) - 1);
    gained = true;
  } else {
    // A board move without a capture changes no hand.
    return;
  }
  const MultiInt change = opponentKing(ro, ordinal) + ownKing(rw, ordinal);
  // The same sign rule as turnPiece: BLACK gaining or WHITE losing adds.
  if ((P == BLACK) == gained)
    eval.piece_stand_y += change;
  else
    eval.piece_stand_y -= change;
}

template void PieceStandY::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PieceStandY::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

/*
 * Rates pieces by their ranks and offsets against the kings. Set-up copies the weight file's
 * blocks into MultiInt tables, either one stage lane at a time or stage-major all at once. Each
 * term's full eval sums a per-piece contribution over every on-board piece word. evalWithUpdate
 * keeps the matching field of OpenMidEndingEval current by taking out the old contributions of the
 * moved and captured pieces and adding the new one. It falls back to the full sum when a king move
 * would shift every index.
 */
#include "eval/ml/king_relative_placement.h"

#include "eval/ml/open_mid_ending_eval.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt KingTableValue::opponentKing_[DIMENSION];
alignas(16) MultiInt KingTableValue::ownKing_[DIMENSION];
alignas(16) MultiInt PtypeYy::table_[DIMENSION];
alignas(16) MultiInt KingRelativeExtra::table_[DIMENSION];
alignas(16) MultiInt KingRelativeExtraY::table_[DIMENSION];

namespace {

// 153 offsets per piece type (9 file distances x 17 rank differences); HALF, 14 x 153 = 2142, is
// the span of one king table for types 2..15.
constexpr int TYPE_GROUP = 153;
constexpr int HALF = 14 * TYPE_GROUP;

template <std::size_t N>
void copyStageMajor(const Weights& weights, MultiInt (&table)[N]) {
  // The weights hold three consecutive blocks of N, one per stage; with N = 5, entry 2 gets
  // weights 2, 7 and 12.
  for (std::size_t i = 0; i < N; ++i) table[i] = MultiInt(weights[i], weights[N + i], weights[2 * N + i]);
}

// The same piece seen by the other player: own pieces and the other side's exchange places.
int ownerExchanged(PtypeO ptypeO) { return getOwner(ptypeO) == BLACK ? ptypeO - 16 : ptypeO + 16; }

}  // namespace

// Example, BLACK piece on (3,5) with the king on (5,7): dx 2, dy 7 - 5 + 8 = 10, index 44; for
// WHITE the same squares give dy 6, index 40.
int kingOffsetIndex(Player owner, Position piece, Position king) {
  const int dx = std::abs(piece.x() - king.x());
  const int dy = (owner == BLACK ? king.y() - piece.y() : piece.y() - king.y()) + 8;
  return dx * 17 + dy;
}

void KingTableValue::setUp(const Weights& weights, int stage) {
  // Writes one stage lane only; the loop starts at 2 x 153 = 306, so the groups of types 0 and 1
  // keep their zero-initialised values.
  for (int i = 0; i < HALF; ++i) {
    opponentKing_[2 * TYPE_GROUP + i][stage] = weights[i];
    ownKing_[2 * TYPE_GROUP + i][stage] = weights[HALF + i];
  }
}

// Both offsets are taken in the owner's view from the current king squares, so during an update
// the kings must already stand where the state after the move puts them.
MultiInt KingTableValue::contribution(const NumEffectState& state, Player owner, Ptype ptype, Position square) {
  const int base = TYPE_GROUP * ptype;
  const MultiInt value = opponentKing_[base + kingOffsetIndex(owner, square, state.kingSquareOf(alt(owner)))] +
                         ownKing_[base + kingOffsetIndex(owner, square, state.kingSquareOf(owner))];
  return owner == BLACK ? value : MultiInt() - value;
}

MultiInt KingTableValue::eval(const NumEffectState& state) {
  MultiInt sum;
  for (int i = 0; i < Piece::SIZE; ++i) {
    const Piece piece = state.pieceWord(i);
    if (piece.isOnBoard()) sum += contribution(state, piece.owner(), piece.ptype(), piece.square());
  }
  return sum;
}

MultiInt KingTableValue::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

template <Player P>
void KingTableValue::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  MultiInt& value = eval.king_table_value;
  // A king move changes the offset of every piece to that king, so the whole sum is rebuilt from
  // the state after the move.
  if (move.ptype() == KING) {
    value = KingTableValue::eval(state);
    return;
  }
  // Otherwise only three pieces change: the mover leaves from with its old type (not for drops),
  // arrives at to with its possibly promoted type, and a captured piece of the other side leaves
  // to.
  if (!move.isDrop()) value -= contribution(state, P, move.oldPtype(), move.from());
  value += contribution(state, P, move.ptype(), move.to());
  if (move.isCapture()) value -= contribution(state, alt(P), move.capturePtype(), move.to());
}

template void KingTableValue::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void KingTableValue::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

void PtypeYy::setUp(const Weights& weights) { copyStageMajor(weights, table_); }

MultiInt PtypeYy::contribution(const NumEffectState& state, PtypeO ptypeO, Position square) {
  // Rank indices 0..8: BLACK's king as is (rank 1 gives 0), WHITE's mirrored (rank 9 gives 0). The
  // second lookup sees the piece from WHITE's side with owners exchanged and is subtracted.
  // Example: a BLACK king on rank 8 and a piece on rank 3 read 288 x 7 + 32 x 2 = 2080 plus the
  // shifted PtypeO.
  const int blackKing = state.kingSquareOf(BLACK).y() - 1;
  const int whiteKing = 9 - state.kingSquareOf(WHITE).y();
  return table_[288 * blackKing + 32 * (square.y() - 1) + ptypeO + 16] -
         table_[288 * whiteKing + 32 * (9 - square.y()) + ownerExchanged(ptypeO) + 16];
}

MultiInt PtypeYy::eval(const NumEffectState& state) {
  MultiInt sum;
  for (int i = 0; i < Piece::SIZE; ++i) {
    const Piece piece = state.pieceWord(i);
    if (piece.isOnBoard()) sum += contribution(state, piece.ptypeO(), piece.square());
  }
  return sum;
}

MultiInt PtypeYy::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

template <Player P>
void PtypeYy::evalWithUpdate(const NumEffectState& state, Move move, OpenMidEndingEval& eval) {
  MultiInt& value = eval.ptype_yy;
  // Only a change of a king's rank shifts other pieces' indices; a sideways king move is handled
  // like any other piece move, its rank index staying the same.
  if (move.ptype() == KING && move.from().y() != move.to().y()) {
    value = PtypeYy::eval(state);
    return;
  }
  // The order of these three adjustments does not matter, since each reads only the king ranks,
  // which this move left as they were.
  if (!move.isDrop()) value -= contribution(state, move.oldPtypeO(), move.from());
  if (move.isCapture()) value -= contribution(state, move.capturePtypeO(), move.to());
  value += contribution(state, move.ptypeO(), move.to());
}

template void PtypeYy::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void PtypeYy::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

void KingRelativeExtra::setUp(const Weights& weights) { copyStageMajor(weights, table_); }

void KingRelativeExtraY::setUp(const Weights& weights) { copyStageMajor(weights, table_); }

}  // namespace zuk::eval::ml

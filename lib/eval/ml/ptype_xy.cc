/*
 * Sums, for every piece on the board, a learned entry by its type and folded file (Ptypex) and one
 * by its type and rank from its owner's side (Ptypey), BLACK's pieces added and WHITE's
 * subtracted. Both terms share one full-board sum and one move update, differing only in the entry
 * function they pass in. The update touches only the moved and the captured piece, so eval.ptypex
 * and eval.ptypey stay equal to a fresh sum only if it runs once for each move played.
 */
#include "eval/ml/ptype_xy.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt Ptypex::table_[DIMENSION];
alignas(16) MultiInt Ptypey::table_[DIMENSION];

namespace {

// The moved piece leaves its origin with its old type, the captured piece leaves the
// destination, the moved piece arrives there with its new type; `entry` gives a piece's entry
// (owner, type, square), BLACK's added and WHITE's subtracted.
template <Player P, typename Entry>
void adjust(MultiInt& value, Move move, Entry entry) {
  constexpr Player Q = alt(P);
  MultiInt mine, theirs;
  // A drop has no origin square, so nothing leaves the board.
  if (!move.isDrop()) mine -= entry(P, move.oldPtype(), move.from());
  // theirs holds the captured piece's entry negated; with the sign swap below it takes that piece
  // out of its owner's share of the sum.
  if (move.isCapture()) theirs -= entry(Q, move.capturePtype(), move.to());
  mine += entry(P, move.ptype(), move.to());
  // WHITE's entries enter the sum negated, so for a WHITE mover every change flips sign.
  if (P == BLACK) {
    value += mine;
    value -= theirs;
  } else {
    value -= mine;
    value += theirs;
  }
}

template <typename Entry>
MultiInt sumOverBoard(const NumEffectState& state, Entry entry) {
  MultiInt sum;
  for (int i = 0; i < Piece::SIZE; ++i) {
    const Piece piece = state.pieceWord(i);
    // Pieces in hand have no square and count in neither term.
    if (!piece.isOnBoard()) continue;
    if (piece.owner() == BLACK)
      sum += entry(BLACK, piece.ptype(), piece.square());
    else
      sum -= entry(WHITE, piece.ptype(), piece.square());
  }
  return sum;
}

// Function objects rather than functions, so that the loops above inline them.
constexpr auto xEntry = [](Player, Ptype ptype, Position square) { return Ptypex::entry(ptype, square.x()); };
constexpr auto yEntry = [](Player owner, Ptype ptype, Position square) {
  return Ptypey::entry(ptype, Ptypey::rankIndex(owner, square));
};

}  // namespace

void Ptypex::setUp(const Weights& weights, int stage) {
  copyLane(weights, stage, table_);
}

MultiInt Ptypex::eval(const NumEffectState& state) { return sumOverBoard(state, xEntry); }

MultiInt Ptypex::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

template <Player P>
void Ptypex::evalWithUpdate(const NumEffectState&, Move move, OpenMidEndingEval& eval) {
  adjust<P>(eval.ptypex, move, xEntry);
}

void Ptypey::setUp(const Weights& weights, int stage) {
  copyLane(weights, stage, table_);
}

MultiInt Ptypey::eval(const NumEffectState& state) { return sumOverBoard(state, yEntry); }

MultiInt Ptypey::eval(const NumEffectState& state, const OpenMidEndingEval&) { return eval(state); }

template <Player P>
void Ptypey::evalWithUpdate(const NumEffectState&, Move move, OpenMidEndingEval& eval) {
  adjust<P>(eval.ptypey, move, yEntry);
}

// The templates are defined in this file, so these four instances are what other files link
// against.
template void Ptypex::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void Ptypex::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);
template void Ptypey::evalWithUpdate<BLACK>(const NumEffectState&, Move, OpenMidEndingEval&);
template void Ptypey::evalWithUpdate<WHITE>(const NumEffectState&, Move, OpenMidEndingEval&);

}  // namespace zuk::eval::ml

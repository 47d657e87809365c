/*
 * Whole-position sums built on one walker over every in-use piece slot, which passes a board piece
 * by its kind and square and a piece in hand by its holder's basic type on the stand square, plus
 * a ray test for reaching a neighbouring square.
 */
#include "eval/position_queries.h"

#include "core/board_table.h"
#include "core/ptype_eval_table.h"
#include "core/ptype_table.h"
#include "eval/ptype_progress_table.h"

namespace zuk::eval {

namespace {

// Calls f(kind, square) for every piece in use: a piece in hand as its holder's basic type on
// square 0.
template <class F>
void forEachPiece(const state::SimpleState& state, F&& f) {
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (!state.isPieceInUse(number)) continue;
    const Piece piece = state.pieceOf(number);
    if (piece.isOnBoard()) {
      f(piece.ptypeO(), piece.square());
      continue;
    }
    // A piece off the board belongs to BLACK when BLACK's stand mask holds its number, and to
    // WHITE otherwise.
    const Player holder = state.standMask(BLACK).test(number) ? BLACK : WHITE;
    f(newPtypeO(holder, PieceNumberPtypeTable::ptype(number)), Position::STAND());
  }
}

}  // namespace

int materialValue(const state::SimpleState& state) {
  int sum = 0;
  forEachPiece(state, [&sum](PtypeO v, Position) { sum += PtypeEvalTable::value(v); });
  return sum;
}

int ptypeProgressSum(const state::SimpleState& state) {
  int sum = 0;
  forEachPiece(state, [&sum](PtypeO v, Position square) { sum += PtypeProgressTable::value(v, square); });
  return sum;
}

bool attacksSquareNextTo(const state::SimpleState& state, PtypeO v, Position pieceSquare, Position square,
                         Direction d) {
  const Position target = square + blackOffset(d);
  if (!target.isOnBoard()) return false;
  const EffectContent relation = PtypeTable::effect(v, pieceSquare, target);
  if (!relation.hasEffect()) return false;
  // Reach that cannot be blocked needs no scan; otherwise walk the step through empty cells and
  // report whether the walk stops on the target.
  if (relation.hasUnblockableEffect()) return true;
  const Offset step = relation.offset();
  Position p = pieceSquare + step;
  while (p != target && state.pieceAt(p).isEmptyCell()) p += step;
  return p == target;
}

}  // namespace zuk::eval

/*
 * Sums the learned entries of attacked silvers, golds, bishops and rooks. Each entry is looked up
 * by the piece's type and by whether its owner is to move; BLACK's entries are added and WHITE's
 * subtracted.
 */
#include "eval/ml/attacked_piece_turn.h"

#include "core/piece_numbers.h"
#include "eval/ml/single_stage_table_copy.h"

namespace zuk::eval::ml {

std::int32_t AttackedPieceTurn::table[SIZE];

void AttackedPieceTurn::setUp(const Weights& weights) { copyWeights(weights, table, "AttackedPieceTurn::setUp"); }

namespace {

int attackedSum(const state::NumEffectState& state, PieceNumberRange range) {
  int sum = 0;
  for (int number = range.first; number < range.limit; ++number) {
    const Piece piece = state.pieceWord(number);
    // Pieces in hand, and pieces the opponent does not attack, are skipped. An attacked piece
    // counts once, however many attackers it has.
    if (!piece.isOnBoard() || !state.hasEffectAt(alt(piece.owner()), piece.square())) continue;
    const int entry = AttackedPieceTurn::table[AttackedPieceTurn::index(piece, state.turn())];
    sum += piece.owner() == BLACK ? entry : -entry;
  }
  return sum;
}

}  // namespace

int AttackedPieceTurn::eval(const state::NumEffectState& state) {
  // Silvers and golds, then bishops and rooks: two runs of consecutive numbers.
  return attackedSum(state, {SILVER_NUMBER_RANGE.first, GOLD_NUMBER_RANGE.limit}) +
         attackedSum(state, {BISHOP_NUMBER_RANGE.first, ROOK_NUMBER_RANGE.limit});
}

}  // namespace zuk::eval::ml

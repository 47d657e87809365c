/*
 * Bishop and rook terms by rank, plus a weight for rooks without their own pawn on the file. Each
 * setUp copies weights into static per-instance arrays, which read as zero until it runs. Each
 * eval walks the bishop or rook number range, skips pieces off the board, and adds BLACK's entries
 * and subtracts WHITE's.
 */
#include "eval/ml/major_piece_rank.h"

#include "core/piece_numbers.h"
#include "eval/ml/single_stage_table_copy.h"

namespace zuk::eval::ml {

std::int32_t MajorPieceRank::table[INSTANCES][SIZE];
std::int32_t RookWithoutOwnPawn::weight[INSTANCES];

void MajorPieceRank::setUp(const Weights& weights, int instance) {
  copyWeights(weights, table[instance], "MajorPieceRank::setUp");
}

// Promotion adds 9, and the rank counts from the owner's side. A promoted BLACK rook on rank 3
// gives 9 + 2 = 11, and an unpromoted WHITE one on rank 3 gives 9 - 3 = 6, so results stay in
// 0..17.
int MajorPieceRank::index(Piece piece) {
  const int y = piece.square().y();
  return 9 * (piece.isPromoted() ? 1 : 0) + (piece.owner() == BLACK ? y - 1 : 9 - y);
}

int MajorPieceRank::eval(const state::NumEffectState& state, int instance) {
  // Instances below 2 read the bishops and the others read the rooks, so each instance keeps its
  // own table.
  const PieceNumberRange range = instance < 2 ? BISHOP_NUMBER_RANGE : ROOK_NUMBER_RANGE;
  int sum = 0;
  for (int number = range.first; number < range.limit; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!piece.isOnBoard()) continue;
    const int entry = table[instance][index(piece)];
    sum += piece.owner() == BLACK ? entry : -entry;
  }
  return sum;
}

void RookWithoutOwnPawn::setUp(const Weights& weights, int instance) {
  requireAtLeast(weights, 1, "RookWithoutOwnPawn::setUp");
  weight[instance] = weights[0];
}

int RookWithoutOwnPawn::eval(const state::NumEffectState& state, int instance) {
  int sum = 0;
  for (int number = ROOK_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    const Piece rook = state.pieceWord(number);
    if (!rook.isOnBoard()) continue;
    const Player owner = rook.owner();
    const Position square = rook.square();
    // A rook adds nothing when it stands in its owner's promotion zone or when the owner's pawn
    // mask is set on its file.
    if (square.isPromotionZone(owner) || state.isPawnMaskSet(owner, square.x())) continue;
    sum += owner == BLACK ? weight[instance] : -weight[instance];
  }
  return sum;
}

}  // namespace zuk::eval::ml

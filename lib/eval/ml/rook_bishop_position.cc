#include "eval/ml/rook_bishop_position.h"

#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/weights.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

alignas(16) MultiInt RookPawn::table[SIZE];
alignas(16) MultiInt RookPawnX::opponentKingTable[SIZE];
alignas(16) MultiInt RookPawnX::ownKingTable[SIZE];
alignas(16) MultiInt BishopStandCenterPiece::table[SIZE];

namespace {

template <int N>
void setUpStageMajor(const Weights& weights, MultiInt (&table)[N]) {
  for (int lane = 0; lane < 3; ++lane)
    for (int i = 0; i < N; ++i) table[i][lane] = weights[static_cast<std::size_t>(lane * N + i)];
}

// The rank as `owner` sees it; 0 (no pawn) stays 0.
int seenRank(Player owner, int y) { return owner == BLACK || y == 0 ? y : 10 - y; }

// The PtypeO index with the owners exchanged; empty squares stay empty.
int exchangedIndex(PtypeO q) {
  if (q == PTYPEO_EMPTY) return 16;
  return static_cast<int>(alt(q)) + 16;
}

}  // namespace

void RookPawn::setUp(const Weights& weights) { setUpStageMajor(weights, table); }

void RookPawnX::setUp(const Weights& weights) {
  for (int lane = 0; lane < 3; ++lane)
    for (int i = 0; i < SIZE; ++i) {
      opponentKingTable[i][lane] = weights[static_cast<std::size_t>(lane * 2 * SIZE + i)];
      ownKingTable[i][lane] = weights[static_cast<std::size_t>(lane * 2 * SIZE + SIZE + i)];
    }
}

void BishopStandCenterPiece::setUp(const Weights& weights) { setUpStageMajor(weights, table); }

MultiInt RookPawn::eval(const NumEffectState& state, const OpenMidEndingEval& eval) {
  MultiInt sum;
  for (int number = ROOK_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    const Piece rook = state.pieceWord(number);
    if (!rook.isOnBoard()) continue;
    const Player owner = rook.owner();
    const Position square = rook.square();
    const int promoted = rook.isPromoted() ? 1 : 0;
    const int rank = seenRank(owner, square.y());
    const int pawn = seenRank(owner, eval.pawn_y[playerToIndex(owner)][square.x() - 1]);
    const int dxo = std::abs(square.x() - state.kingSquareOf(alt(owner)).x());
    const int dxw = std::abs(square.x() - state.kingSquareOf(owner).x());
    const int plain = 10 * (rank - 1) + pawn;
    const MultiInt value = table[90 * promoted + plain] +
                           RookPawnX::opponentKingTable[810 * promoted + 90 * dxo + plain] +
                           RookPawnX::ownKingTable[810 * promoted + 90 * dxw + plain];
    if (owner == BLACK)
      sum += value;
    else
      sum -= value;
  }
  return sum;
}

MultiInt BishopHead::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt RookPromoteDefense::eval(const NumEffectState&, const OpenMidEndingEval&) { return {}; }

MultiInt BishopStandCenterPiece::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt result;
  if (state.handCount(BLACK, BISHOP) > 0) result = table[state.boardWord(Position(5, 3)).ptypeO() + 16];
  if (state.handCount(WHITE, BISHOP) > 0) result -= table[exchangedIndex(state.boardWord(Position(5, 7)).ptypeO())];
  return result;
}

}  // namespace zuk::eval::ml

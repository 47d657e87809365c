/*
 * Mobility terms for lances, bishops and rooks. Each setUp fills static MultiInt tables, either
 * lane by lane for one stage or stage-major. Each eval walks one piece-number range, skips pieces
 * off the board, turns longLineReach counts into table indices, and adds BLACK's values and
 * subtracts WHITE's. reachesInTwoKnightJumps stands apart and reads only the move and the side to
 * move.
 */
#include "eval/ml/mobility.h"

#include "core/piece_numbers.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/staged_table_copy.h"

#include <cstdlib>

namespace zuk::eval::ml {

using state::NumEffectState;

// The tables have static storage, so they read as zero until set up.
alignas(16) MultiInt LanceMobility::table[9];
alignas(16) MultiInt BishopMobility::table[36];
alignas(16) MultiInt BishopMobility::diagonal[18];
alignas(16) MultiInt RookMobility::vertical[18];
alignas(16) MultiInt RookMobility::horizontal[18];
alignas(16) MultiInt RookMobility::sum[34];
alignas(16) MultiInt RookMobility::x[324];
alignas(16) MultiInt RookMobility::y[324];

namespace {

// Returns the value or its negation, where addFor instead updates a sum in place.
MultiInt signedFor(Player owner, const MultiInt& value) { return owner == BLACK ? value : MultiInt() - value; }

}  // namespace

int longLineReach(const NumEffectState& state, int number, Direction d) {
  const Piece piece = state.pieceWord(number);
  const Position from = piece.square();
  const Position end = state.longEffectEnd(number, d);
  // The larger coordinate difference is the number of steps along any straight or diagonal line.
  const int steps = std::max(std::abs(end.x() - from.x()), std::abs(end.y() - from.y()));
  const Piece target = state.boardWord(end);
  const bool capture = !target.isEdge() && !target.isEmptyCell() && target.owner() != piece.owner();
  // The end square counts only when it holds an opponent's piece. Example: a rook on (5,5) whose
  // line up ends on (5,1) gives 4 - 1 + 1 = 4 when an opponent's piece is there, and 3 when its
  // own piece is.
  return steps - 1 + (capture ? 1 : 0);
}

void LanceMobility::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

MultiInt LanceMobility::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt result;
  for (int number = LANCE_NUMBER_RANGE.first; number < LANCE_NUMBER_RANGE.limit; ++number) {
    const Piece lance = state.pieceWord(number);
    // Promoted lances are skipped, and an unpromoted lance's line runs up for BLACK and down for
    // WHITE.
    if (!lance.isOnBoard() || lance.isPromoted()) continue;
    const Player owner = lance.owner();
    result += signedFor(owner, table[longLineReach(state, number, owner == BLACK ? U : D)]);
  }
  return result;
}

void BishopMobility::setUp(const Weights& weights, int stage) { copyLane(weights, stage, table); }

void BishopMobility::setUpDiagonal(const Weights& weights) { copyStageMajor(weights, diagonal, 18); }

MultiInt BishopMobility::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt result;
  for (int number = BISHOP_NUMBER_RANGE.first; number < BISHOP_NUMBER_RANGE.limit; ++number) {
    const Piece bishop = state.pieceWord(number);
    if (!bishop.isOnBoard()) continue;
    const int p = bishop.isPromoted() ? 1 : 0;
    const int d1 = longLineReach(state, number, UL) + longLineReach(state, number, DR);
    const int d2 = longLineReach(state, number, UR) + longLineReach(state, number, DL);
    // The combined reach d1 + d2 and each diagonal's own reach index separate tables. Example: an
    // unpromoted bishop with d1 = 3 and d2 = 5 reads table[8], diagonal[3] and diagonal[5].
    result += signedFor(bishop.owner(), table[18 * p + d1 + d2] + diagonal[9 * p + d1] + diagonal[9 * p + d2]);
  }
  return result;
}

void RookMobility::setUp(const Weights& weights, int stage) {
  for (int i = 0; i < 9; ++i) {
    vertical[i][stage] = weights[static_cast<std::size_t>(i)];
    horizontal[i][stage] = weights[static_cast<std::size_t>(9 + i)];
    vertical[9 + i][stage] = weights[static_cast<std::size_t>(18 + i)];
    horizontal[9 + i][stage] = weights[static_cast<std::size_t>(27 + i)];
  }
}

void RookMobility::setUpSum(const Weights& weights) { copyStageMajor(weights, sum, 34); }

void RookMobility::setUpX(const Weights& weights) { copyStageMajor(weights, x, 180); }

void RookMobility::setUpY(const Weights& weights) { copyStageMajor(weights, y, 324); }

MultiInt RookMobility::eval(const NumEffectState& state, const OpenMidEndingEval&) {
  MultiInt result;
  for (int number = ROOK_NUMBER_RANGE.first; number < ROOK_NUMBER_RANGE.limit; ++number) {
    const Piece rook = state.pieceWord(number);
    if (!rook.isOnBoard()) continue;
    const Player owner = rook.owner();
    const int p = rook.isPromoted() ? 1 : 0;
    const int v = longLineReach(state, number, U) + longLineReach(state, number, D);
    const int h = longLineReach(state, number, L) + longLineReach(state, number, R);
    const Position square = rook.square();
    // The file folds onto 1..5, so file 7 reads as 3. The rank counts from the owner's side, so
    // WHITE on rank 2 reads as 8.
    const int fx = square.x() <= 5 ? square.x() : 10 - square.x();
    const int ry = owner == BLACK ? square.y() : 10 - square.y();
    // x holds two blocks of ten and y two blocks of 18, each split into unpromoted and promoted
    // halves, and both blocks are added for every rook. Example: an unpromoted BLACK rook on (7,4)
    // reads x[2], x[12], y[3] and y[21].
    const MultiInt value = vertical[9 * p + v] + horizontal[9 * p + h] + sum[17 * p + v + h] + x[5 * p + fx - 1] +
                           x[10 + 5 * p + fx - 1] + y[9 * p + ry - 1] + y[18 + 9 * p + ry - 1];
    result += signedFor(owner, value);
  }
  return result;
}

bool reachesInTwoKnightJumps(const NumEffectState& state, Move move, Position square) {
  if (move.ptype() != KNIGHT) return false;
  const Position to = move.to();
  // The direction of "four ranks away" follows the side to move in the given state.
  const int ahead = state.turn() == BLACK ? 4 : -4;
  return to.y() == square.y() + ahead && std::abs(to.x() - square.x()) % 2 == 0 && std::abs(to.x() - square.x()) <= 2;
}

}  // namespace zuk::eval::ml

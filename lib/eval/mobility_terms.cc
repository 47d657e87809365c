/*
 * Computes the three mobility terms from the line ends that NumEffectState keeps. reach turns a
 * line end into a count of reachable squares. Each term sums a signed table value over its own
 * piece numbers: 38–39 for rooks, 36–37 for bishops and 32–35 for lances. scaledMobility then
 * combines the three sums.
 */
#include "eval/mobility_terms.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::eval {

using state::NumEffectState;

namespace {

constexpr int ROOK_VERTICAL[9] = {-61, -43, -22, -9, -2, 9, 12, 17, 17};
constexpr int ROOK_HORIZONTAL[9] = {-72, -47, -18, 4, 10, 28, 21, 27, 27};
constexpr int PROOK_VERTICAL[9] = {-45, -26, -17, -13, -1, 1, 10, 8, 8};
constexpr int PROOK_HORIZONTAL[9] = {-35, -23, -16, -10, -4, 4, 11, 12, 12};
constexpr int BISHOP_TABLE[17] = {-60, -30, -6, 2, 4, 8, 10, 12, 12, 13, 15, 17, 19, 21, 23, 25, 27};
constexpr int PBISHOP_TABLE[17] = {-39, -30, -9, -6, -2, 2, 0, 5, 13, 15, 17, 19, 21, 23, 25, 27, 29};
constexpr int LANCE_TABLE[9] = {-10, -7, 2, 6, 18, 25, 27, 24, 24};

// The squares the piece could move to along its line in direction d (BLACK's frame), from the
// end square the position keeps (which may lie on the border).
int reach(const NumEffectState& state, Piece piece, Direction d) {
  const Position from = piece.square();
  const Position end = state.longEffectEnd(piece.number(), d);
  // Lines are straight or diagonal, so the larger coordinate difference is the number of steps to
  // the end square.
  const int distance = std::max(std::abs(end.x() - from.x()), std::abs(end.y() - from.y()));
  // For a rook on 5,5 with up empty to the border, the end lies on rank 0: distance 5, reach 4. An
  // own piece at the end is not counted; an opponent's is.
  return distance - 1 + (state.boardWord(end).isOpponentPiece(piece.owner()) ? 1 : 0);
}

int signOf(Piece piece) { return piece.owner() == BLACK ? 1 : -1; }

}  // namespace

int rookMobility(const NumEffectState& state) {
  int sum = 0;
  for (int number = 38; number <= 39; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!state.isPieceInUse(number) || !piece.isOnBoard()) continue;
    const int vertical = reach(state, piece, U) + reach(state, piece, D);
    const int horizontal = reach(state, piece, L) + reach(state, piece, R);
    // The promoted tables apply to promoted rooks.
    const int value = piece.isPromoted() ? PROOK_VERTICAL[vertical] + PROOK_HORIZONTAL[horizontal]
                                         : ROOK_VERTICAL[vertical] + ROOK_HORIZONTAL[horizontal];
    sum += signOf(piece) * value;
  }
  return sum;
}

int bishopMobility(const NumEffectState& state) {
  int sum = 0;
  for (int number = 36; number <= 37; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!state.isPieceInUse(number) || !piece.isOnBoard()) continue;
    const int count =
        reach(state, piece, UL) + reach(state, piece, UR) + reach(state, piece, DL) + reach(state, piece, DR);
    sum += signOf(piece) * (piece.isPromoted() ? PBISHOP_TABLE[count] : BISHOP_TABLE[count]);
  }
  return sum;
}

int lanceMobility(const NumEffectState& state) {
  int sum = 0;
  for (int number = 32; number <= 35; ++number) {
    const Piece piece = state.pieceWord(number);
    if (!state.isPieceInUse(number) || !piece.isOnBoard() || piece.isPromoted()) continue;
    // Forward is U for BLACK and D for WHITE in BLACK's frame.
    sum += signOf(piece) * LANCE_TABLE[reach(state, piece, piece.owner() == BLACK ? U : D)];
  }
  return sum;
}

// The integer division happens before the multiplication by 12 and truncates toward zero. A sum of
// 10 gives 1280 / 100 = 12, then 144, and -10 gives -144.
int scaledMobility(int rook, int bishop, int lance) { return (rook + bishop + lance) * 128 / 100 * 12; }

}  // namespace zuk::eval

#ifndef ZUK_EVAL_ML_KING_AREA_TERMS_H
#define ZUK_EVAL_ML_KING_AREA_TERMS_H

#include "core/direction.h"
#include "core/player.h"
#include "core/position.h"
#include "state/num_effect_state.h"

#include <algorithm>

namespace zuk::eval::ml {

// The vocabulary of the terms that rate the squares around a king: squares seen from the king's
// owner, the 5 x 5 area and the eight neighbours walked in that view, and the classes that rate a
// square by the balance of the two sides' effects on it. Kept in one place so that every family
// reading the king's surroundings indexes them alike; both kings are taken to be on the board.

// A file or rank as P sees the board (WHITE's 1 is the board's 9).
template <Player P>
constexpr int viewCoordinate(int coordinate) {
  return P == BLACK ? coordinate : 10 - coordinate;
}

// Calls visit(square, dx, dy) for every board square of the 5 x 5 block around P's king, the
// king's square included; dx and dy are the square's offsets from the king in P's view, dy > 0
// toward P's own back rank.
template <Player P, class Visit>
void forEachKingAreaSquare(const state::NumEffectState& state, Visit&& visit) {
  const Position king = state.kingSquareOf(P);
  const int kx = viewCoordinate<P>(king.x());
  const int ky = viewCoordinate<P>(king.y());
  for (int x = std::max(king.x() - 2, 1); x <= std::min(king.x() + 2, 9); ++x)
    for (int y = std::max(king.y() - 2, 1); y <= std::min(king.y() + 2, 9); ++y)
      visit(Position(x, y), viewCoordinate<P>(x) - kx, viewCoordinate<P>(y) - ky);
}

// The square one step from P's king in direction d (UL..DR as P sees it); off the board at the
// edge.
template <Player P>
Position kingNeighbour(const state::NumEffectState& state, int d) {
  return state.kingSquareOf(P) + blackOffset(static_cast<Direction>(d)).rotate180If(P);
}

// Calls visit(d, square) for each neighbour of P's king on the board.
template <Player P, class Visit>
void forEachKingNeighbour(const state::NumEffectState& state, Visit&& visit) {
  for (int d = UL; d <= DR; ++d) {
    const Position square = kingNeighbour<P>(state, d);
    if (square.isOnBoard()) visit(d, square);
  }
}

// The effect class q (0..7) of a square from own and opp, the numbers of the owner's and the
// opponent's pieces attacking it: the owner's cover alone (capped at 2) while unopposed, else
// 5 plus the balance capped at 2 either way.
constexpr int effectClass(int own, int opp) { return opp == 0 ? std::min(own, 2) : 5 + std::clamp(own - opp, -2, 2); }

// The class of an empty neighbour of the king: 0 unattacked; attacked and guarded by the king
// alone 3; more guards than attackers 1; else 2.
constexpr int emptyNeighbourClass(int own, int opp) {
  if (opp == 0) return 0;
  if (own == 1) return 3;
  return opp < own ? 1 : 2;
}

// The class of a neighbour holding a piece of the king's owner: 0 unattacked; outnumbered 3
// when the king is its only guard, 2 otherwise; held 1.
constexpr int ownNeighbourClass(int own, int opp) {
  if (opp == 0) return 0;
  if (opp > own) return own == 1 ? 3 : 2;
  return 1;
}

}  // namespace zuk::eval::ml

#endif

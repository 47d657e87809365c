/*
 * Recomputes attack and pin facts by walking the board square by square, the slow counterpart the
 * library's queries are checked against. Directions are indices into one eight-step table in which
 * entry 7 - d is the reverse of entry d. Piece moves come from stepsOf and pieceAttacks, and
 * WHITE's steps are mirrored by negating them.
 */
#include "state/attack_reference.h"

#include "support/brute_force_moves.h"

#include <cstdlib>
#include <vector>

namespace zuk::test {

Step directionStep(int direction) {
  constexpr Step steps[8] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  return steps[direction];
}

int lineDirectionOf(Position a, Position b) {
  const int dx = b.x() - a.x();
  const int dy = b.y() - a.y();
  // Two cases give -1: the same square, or a displacement on no rank, file or diagonal, such as
  // (2, 1). Otherwise the signs pick the step, so (5, 5) to (3, 3) gives (-1, -1), direction 2.
  if ((dx == 0 && dy == 0) || (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))) return -1;
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
  for (int d = 0; d < 8; ++d)
    if (directionStep(d).dx == sx && directionStep(d).dy == sy) return d;
  return -1;
}

bool hasLongLineTowards(Piece piece, int direction) {
  const int sign = piece.owner() == BLACK ? 1 : -1;
  const Step want = directionStep(direction);
  for (const PieceStep& step : stepsOf(piece.ptype()))
    if (step.slides && sign * step.dx == want.dx && sign * step.dy == want.dy) return true;
  return false;
}

PieceMask attackersByWalk(const state::SimpleState& s, Player p, Position target) {
  PieceMask result;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Piece piece = s.boardWord(Position(x, y));
      if (piece.isPlayerPiece(p) && pieceAttacks(s, piece, target)) result.set(piece.number());
    }
  return result;
}

Position firstOccupiedFrom(const state::SimpleState& s, Position from, int direction) {
  const Step step = directionStep(direction);
  int x = from.x() + step.dx;
  int y = from.y() + step.dy;
  while (onBoard(x, y) && s.boardWord(Position(x, y)).isEmptyCell()) {
    x += step.dx;
    y += step.dy;
  }
  // Walking off the edge returns the stand position, which callers test with isPieceStand.
  return onBoard(x, y) ? Position(x, y) : Position::STAND();
}

PieceMask pinsByWalk(const state::SimpleState& s, Player p) {
  PieceMask pins;
  const Position king = s.kingSquareOf(p);
  if (!king.isOnBoard()) return pins;
  for (int d = 0; d < 8; ++d) {
    // Look against direction d for a blocker and, behind it, an opponent line travelling in d.
    const int back = 7 - d;
    const Position blocker = firstOccupiedFrom(s, king, back);
    if (blocker.isPieceStand()) continue;
    const Position behind = firstOccupiedFrom(s, blocker, back);
    if (behind.isPieceStand()) continue;
    const Piece attacker = s.boardWord(behind);
    if (attacker.owner() != p && hasLongLineTowards(attacker, d)) pins.set(s.boardWord(blocker).number());
  }
  return pins;
}

}  // namespace zuk::test

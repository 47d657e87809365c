#include "state/attack_reference.h"

#include <cstdlib>
#include <iterator>
#include <vector>

namespace zuk::test {
namespace {

struct KindStep {
  int dx;
  int dy;
  bool slides;
};

// The moves of each kind in its owner's frame: dy = -1 is forward for BLACK; WHITE mirrors.
std::vector<KindStep> stepsOf(Ptype t) {
  const KindStep gold[] = {{1, -1, false}, {0, -1, false}, {-1, -1, false}, {1, 0, false}, {-1, 0, false}, {0, 1, false}};
  switch (t) {
    case PAWN: return {{0, -1, false}};
    case LANCE: return {{0, -1, true}};
    case KNIGHT: return {{1, -2, false}, {-1, -2, false}};
    case SILVER: return {{1, -1, false}, {0, -1, false}, {-1, -1, false}, {1, 1, false}, {-1, 1, false}};
    case GOLD: case PPAWN: case PLANCE: case PKNIGHT: case PSILVER: return {std::begin(gold), std::end(gold)};
    case KING:
      return {{1, -1, false}, {0, -1, false}, {-1, -1, false}, {1, 0, false},
              {-1, 0, false}, {1, 1, false},  {0, 1, false},   {-1, 1, false}};
    case BISHOP: return {{1, -1, true}, {-1, -1, true}, {1, 1, true}, {-1, 1, true}};
    case ROOK: return {{0, -1, true}, {1, 0, true}, {-1, 0, true}, {0, 1, true}};
    case PBISHOP:
      return {{1, -1, true}, {-1, -1, true}, {1, 1, true}, {-1, 1, true},
              {0, -1, false}, {1, 0, false}, {-1, 0, false}, {0, 1, false}};
    case PROOK:
      return {{0, -1, true}, {1, 0, true}, {-1, 0, true}, {0, 1, true},
              {1, -1, false}, {-1, -1, false}, {1, 1, false}, {-1, 1, false}};
    default: return {};
  }
}

bool onBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

}  // namespace

Step directionStep(int direction) {
  constexpr Step steps[8] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
  return steps[direction];
}

int lineDirectionOf(Position a, Position b) {
  const int dx = b.x() - a.x();
  const int dy = b.y() - a.y();
  if ((dx == 0 && dy == 0) || (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy))) return -1;
  const int sx = (dx > 0) - (dx < 0);
  const int sy = (dy > 0) - (dy < 0);
  for (int d = 0; d < 8; ++d)
    if (directionStep(d).dx == sx && directionStep(d).dy == sy) return d;
  return -1;
}

bool reachesByWalk(const state::SimpleState& s, Piece piece, Position target) {
  const int sign = piece.owner() == BLACK ? 1 : -1;
  for (const KindStep& step : stepsOf(piece.ptype())) {
    int x = piece.square().x() + sign * step.dx;
    int y = piece.square().y() + sign * step.dy;
    while (onBoard(x, y)) {
      if (Position(x, y) == target) return true;
      if (!step.slides || !s.pieceAt(Position(x, y)).isEmptyCell()) break;
      x += sign * step.dx;
      y += sign * step.dy;
    }
  }
  return false;
}

bool hasLongLineTowards(Piece piece, int direction) {
  const int sign = piece.owner() == BLACK ? 1 : -1;
  const Step want = directionStep(direction);
  for (const KindStep& step : stepsOf(piece.ptype()))
    if (step.slides && sign * step.dx == want.dx && sign * step.dy == want.dy) return true;
  return false;
}

PieceMask attackersByWalk(const state::SimpleState& s, Player p, Position target) {
  PieceMask result;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Piece piece = s.pieceAt(Position(x, y));
      if (piece.isPlayerPiece(p) && reachesByWalk(s, piece, target)) result.set(piece.number());
    }
  return result;
}

Position firstOccupiedFrom(const state::SimpleState& s, Position from, int direction) {
  const Step step = directionStep(direction);
  int x = from.x() + step.dx;
  int y = from.y() + step.dy;
  while (onBoard(x, y) && s.pieceAt(Position(x, y)).isEmptyCell()) {
    x += step.dx;
    y += step.dy;
  }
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
    const Piece attacker = s.pieceAt(behind);
    if (attacker.owner() != p && hasLongLineTowards(attacker, d)) pins.set(s.pieceAt(blocker).number());
  }
  return pins;
}

}  // namespace zuk::test

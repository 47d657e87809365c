#include "core/add_effect_table.h"

#include "core/assert.h"
#include "core/pool_allocator_check.h"
#include "core/ptype_table.h"

#include <algorithm>
#include <cstdlib>

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

namespace {

struct Delta {
  int dx;
  int dy;
  constexpr int offset() const { return 16 * dx + dy; }
};

constexpr Delta NEIGHBOURS[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};

bool isEnd(int value) { return value == 0; }
bool isEnd(const AddEffectTable::OneHit& e) { return e.square == 0; }
bool isEnd(const AddEffectTable::TwoHit& e) { return e.square == 0; }
bool isEnd(const AddEffectTable::LineMove& e) { return e.destination == 0; }

// Appends to a zero-ended list; the capacities are chosen so that the build never fills one.
template <class T, std::size_t N>
void append(std::array<T, N>& list, const T& element) {
  std::size_t size = 0;
  while (size < N && !isEnd(list[size])) ++size;
  ZUK_ASSERT(size < N);
  list[size] = element;
}

PtypeO blackPiece(Ptype t) { return newPtypeO(BLACK, t); }

bool attacksDirectly(Ptype t, Position from, Position to) {
  return PtypeTable::effect(blackPiece(t), from, to).hasUnblockableEffect();
}

bool isNeighbour(Position square, Position king) {
  return square != king && std::abs(square.x() - king.x()) <= 1 && std::abs(square.y() - king.y()) <= 1;
}

// Effect of a piece from a to b given as positions relative to the king; zero out of reach of
// the table.
EffectContent relativeEffect(Ptype t, Delta from, Delta to) {
  return PtypeTable::effect(blackPiece(t), to.dx - from.dx, to.dy - from.dy);
}

bool insideKingBlock(Delta square) { return std::abs(square.dx) <= 1 && std::abs(square.dy) <= 1; }

bool parallel(Delta a, Delta b) { return a.dx * b.dy == a.dy * b.dx; }

}  // namespace

// The storage (some 5 MB, mostly zeros) is static and starts zeroed, and this runs once, so it
// is not cleared again: writing zeros would touch every page of it for nothing.
void AddEffectTable::init() {
  for (Ptype t : {GOLD, PAWN, KNIGHT, SILVER}) initShortNearSquares(t);
  for (Ptype t : {LANCE, BISHOP, ROOK}) initLongSquares(t);
  for (int t = PPAWN; t <= ROOK; ++t) initMoves(static_cast<Ptype>(t));
}

void AddEffectTable::initShortNearSquares(Ptype t) {
  for (int kingX = 1; kingX <= 9; ++kingX) {
    for (int kingY = 1; kingY <= 9; ++kingY) {
      const Position king(kingX, kingY);
      for (int fromX = 1; fromX <= 9; ++fromX) {
        for (int fromY = 1; fromY <= 9; ++fromY) {
          const Position from(fromX, fromY);
          if (from == king || attacksDirectly(t, from, king)) continue;
          for (const Delta& n : NEIGHBOURS) {
            const Position neighbour = king + Offset::makeDirect(n.offset());
            if (neighbour.isOnBoard() && attacksDirectly(t, from, neighbour)) {
              append(nearSquares_[t][king.index()], from.index());
              break;
            }
          }
        }
      }
    }
  }
}

void AddEffectTable::initLongSquares(Ptype t) {
  for (int kingX = 1; kingX <= 9; ++kingX) {
    for (int kingY = 1; kingY <= 9; ++kingY) {
      const Position king(kingX, kingY);
      for (int fromX = 1; fromX <= 9; ++fromX) {
        for (int fromY = 1; fromY <= 9; ++fromY) {
          const Position from(fromX, fromY);
          if (from == king) continue;
          const EffectContent onKing = PtypeTable::effect(blackPiece(t), from, king);
          if (onKing.hasUnblockableEffect()) {
            // A piece dropped one square further out on this line attacks this neighbour.
            if ((from + (from - king)).isOnBoard())
              append(lineNeighbourOffsets_[t][king.index()], (from - king).intValue());
            continue;
          }
          if (onKing.hasEffect()) continue;
          Position hits[8];
          int hitCount = 0;
          for (const Delta& n : NEIGHBOURS) {
            const Position neighbour = king + Offset::makeDirect(n.offset());
            if (neighbour != from && neighbour.isOnBoard() && attacksDirectly(t, from, neighbour))
              hits[hitCount++] = neighbour;
          }
          if (hitCount == 0) continue;
          if (isNeighbour(from, king)) {
            append(nearSquares_[t][king.index()], from.index());
          } else if (hitCount == 1) {
            append(oneHitSquares_[t][king.index()], OneHit{from.index(), (from - hits[0]).intValue()});
          } else if (hitCount == 2) {
            append(twoHitSquares_[t][king.index()],
                   TwoHit{from.index(), (from - hits[0]).intValue(), (from - hits[1]).intValue()});
          }
        }
      }
    }
  }
}

// For a piece at K (relative to the king) that does not attack the king directly, the
// destinations that bring a new attack on a neighbour. The neighbours are taken all eight,
// whatever the board edge, since the rows are relative to the king.
//
// A direct attack from the destination T on a neighbour w is new unless the piece already
// attacked w directly, or already reached w along a line that T lies on too (moving along its
// own line toward w), with T outside the king's block.
//
// A sliding attack from T on w is new when the piece had no relation to w at all. For such a
// destination the list keeps one neighbour, the nearest to T among the NEW sliding targets:
// the generator checks the line from T to that neighbour on the board, and a neighbour the
// piece already reached would make it accept a move that adds nothing.
void AddEffectTable::initMoves(Ptype t) {
  for (int kx = -8; kx <= 8; ++kx) {
    for (int ky = -8; ky <= 8; ++ky) {
      const Delta piece{kx, ky};
      if ((kx == 0 && ky == 0) || relativeEffect(t, piece, Delta{0, 0}).hasUnblockableEffect()) continue;
      const int index = Offset32(kx, ky).index();

      for (const Delta& w : NEIGHBOURS) {
        if (!relativeEffect(t, piece, w).hasBlockableEffect()) continue;
        const int distance = std::max(std::abs(w.dx - kx), std::abs(w.dy - ky));
        const Delta step{(w.dx - kx) / distance, (w.dy - ky) / distance};
        const Delta beforeNeighbour{w.dx - step.dx, w.dy - step.dy};
        if (!insideKingBlock(beforeNeighbour)) lineToNeighbour_[t][index] = LineEntry{w.offset(), step.offset()};
      }

      EffectContent before[8];
      for (int i = 0; i < 8; ++i) before[i] = relativeEffect(t, piece, NEIGHBOURS[i]);

      for (int tx = -8; tx <= 8; ++tx) {
        for (int ty = -8; ty <= 8; ++ty) {
          const Delta destination{tx, ty};
          if ((tx == 0 && ty == 0) || !Offset32::inRange(tx - kx, ty - ky)) continue;
          if (!relativeEffect(t, piece, destination).hasEffect()) continue;
          bool newDirect = false;
          bool newSliding = false;
          Delta kept{9, 9};
          for (int i = 0; i < 8; ++i) {
            const Delta& w = NEIGHBOURS[i];
            const EffectContent after = relativeEffect(t, destination, w);
            if (after.hasUnblockableEffect()) {
              const bool alongOldLine = before[i].hasEffect() && !insideKingBlock(destination) &&
                                        parallel(Delta{w.dx - kx, w.dy - ky}, Delta{w.dx - tx, w.dy - ty});
              if (!before[i].hasUnblockableEffect() && !alongOldLine) newDirect = true;
            } else if (after.hasEffect() && !before[i].hasEffect()) {
              newSliding = true;
              const Delta fromDestination{w.dx - tx, w.dy - ty};
              if (std::abs(fromDestination.dx) <= std::abs(kept.dx) &&
                  std::abs(fromDestination.dy) <= std::abs(kept.dy))
                kept = fromDestination;
            }
          }
          if (newDirect) {
            append(moveAddSquares_[t][index], destination.offset());
          } else if (newSliding) {
            append(moveAddLineSquares_[t][index],
                   LineMove{destination.offset(), Delta{tx + kept.dx, ty + kept.dy}.offset()});
          }
        }
      }
    }
  }
}

}  // namespace zuk

#include "core/immediate_checkmate_table.h"

#include "core/board_table.h"
#include "core/pool_allocator_check.h"
#include "core/ptype_table.h"

#include <cstring>

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

namespace {

// The kinds that can mate by a drop next to the king: a king is never in hand and a pawn
// drop may not mate.
constexpr Ptype DROP_MATE_CANDIDATES[] = {GOLD, LANCE, KNIGHT, SILVER, BISHOP, ROOK};

bool checksFrom(Ptype t, int k) {
  const Direction d = static_cast<Direction>(k);
  return PtypeTable::hasMove(t, d) || PtypeTable::hasMove(t, shortToLong(d));
}

// Take the attacker to be BLACK (so the defender is WHITE, whose neighbour k lies at the king
// minus BLACK's step k): from neighbour k to neighbour n is step(k) - step(n). The answer is
// the same for a WHITE attacker, mirrored.
BoardStep betweenNeighbours(int k, int n) {
  const BoardStep from = blackStep(static_cast<Direction>(k));
  const BoardStep to = blackStep(static_cast<Direction>(n));
  return BoardStep{from.dx - to.dx, from.dy - to.dy};
}

bool covers(Ptype t, int k, int n) {
  const BoardStep between = betweenNeighbours(k, n);
  return PtypeTable::effect(newPtypeO(BLACK, t), between.dx, between.dy).hasEffect();
}

unsigned coveredNeighbours(Ptype t, int k) {
  unsigned covered = 0;
  for (int n = 0; n < 8; ++n)
    if (n != k && covers(t, k, n)) covered |= 1u << n;
  return covered;
}

// Check and cover of every (type, neighbour), worked out once: the 65,536-entry part asks
// them millions of times.
struct NeighbourReach {
  bool checks[PTYPE_SIZE][8];
  unsigned covered[PTYPE_SIZE][8];

  NeighbourReach() {
    for (int t = 0; t < PTYPE_SIZE; ++t) {
      for (int k = 0; k < 8; ++k) {
        checks[t][k] = checksFrom(static_cast<Ptype>(t), k);
        covered[t][k] = coveredNeighbours(static_cast<Ptype>(t), k);
      }
    }
  }

  bool matesFrom(Ptype t, int k, unsigned escapes) const {
    return (escapes & (1u << k)) == 0 && checks[t][k] && (escapes & ~covered[t][k]) == 0;
  }
};

}  // namespace

void ImmediateCheckmateTable::init() {
  std::memset(dropCheckmateDirections_, 0, sizeof(dropCheckmateDirections_));
  std::memset(dropCheckmatePtypes_, 0, sizeof(dropCheckmatePtypes_));
  std::memset(uncoveredAlignedNeighbours_, 0, sizeof(uncoveredAlignedNeighbours_));
  std::memset(uncoveredNeighbours_, 0, sizeof(uncoveredNeighbours_));
  const NeighbourReach reach;

  for (unsigned escapes = 0; escapes < 256; ++escapes)
    for (Ptype t : DROP_MATE_CANDIDATES)
      for (int k = 0; k < 8; ++k)
        if (reach.matesFrom(t, k, escapes)) dropCheckmateDirections_[escapes][t] |= 1u << k;

  // A kind mates from some candidate when one of the neighbours it mates from is a candidate.
  for (unsigned escapes = 0; escapes < 256; ++escapes) {
    for (Ptype t : DROP_MATE_CANDIDATES) {
      unsigned matingNeighbours = 0;
      for (int k = 0; k < 8; ++k)
        if (reach.matesFrom(t, k, escapes)) matingNeighbours |= 1u << k;
      for (unsigned candidates = 0; candidates < 256; ++candidates)
        if ((candidates & matingNeighbours) != 0) dropCheckmatePtypes_[escapes << 8 | candidates] |= 1u << (t - 8);
    }
  }

  for (int t = KING; t <= ROOK; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    for (int k = 0; k < 8; ++k) {
      if (!checksFrom(ptype, k)) continue;
      const int opposite = inverse(static_cast<Direction>(k));
      for (int n = 0; n < 8; ++n) {
        const BoardStep between = betweenNeighbours(k, n);
        const bool aligned = !BoardTable::shortOffsetNotKnight(Offset32(between.dx, between.dy)).isZero();
        if (aligned && n != opposite && !covers(ptype, k, n)) uncoveredAlignedNeighbours_[t][k] |= 1u << n;
      }
    }
  }

  for (int t = PPAWN; t <= ROOK; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    for (int k = 0; k < 8; ++k) {
      if (!checksFrom(ptype, k)) {
        uncoveredNeighbours_[t][k] = NO_CHECK;
        continue;
      }
      uncoveredNeighbours_[t][k] = static_cast<std::uint16_t>(~coveredNeighbours(ptype, k) & ~(1u << k) & 0xff);
    }
  }
}

}  // namespace zuk

#include "core/ptype_table.h"

#include "core/board_table.h"
#include "core/pool_allocator_check.h"

#include <algorithm>
#include <initializer_list>

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

namespace {

constexpr int mask(std::initializer_list<Direction> directions) {
  int bits = 0;
  for (Direction d : directions) bits |= 1 << d;
  return bits;
}

// The moves of a gold, shared by the promoted small pieces.
constexpr int GOLD_MOVES = mask({UL, U, UR, L, R, D});

struct PtypeRow {
  const char* name;
  const char* csaName;
  int maskIndex;
  std::uint32_t maskBits;
  bool betterToPromote;
  int moveMask;
  int indexMin;
  int indexLimit;
  int blackStandLimit;
  int whiteStandLimit;
};

// Indexed by Ptype. A promoted type shares its basic type's mask word and bits, since its
// pieces keep their numbers; it has no number range of its own.
constexpr PtypeRow ROWS[PTYPE_SIZE] = {
    {"PTYPE_EMPTY", "..", 0, 0, false, 0, 0, 0, 0, 0},
    {"PTYPE_EDGE", "XX", 0, 0, false, 0, 0, 0, 0, 0},
    {"PPAWN", "TO", 0, 0x3ffff, true, GOLD_MOVES, 0, 0, 0, 0},
    {"PLANCE", "NY", 1, 0xf, false, GOLD_MOVES, 0, 0, 0, 0},
    {"PKNIGHT", "NK", 0, 0x3c0000, false, GOLD_MOVES, 0, 0, 0, 0},
    {"PSILVER", "NG", 0, 0x3c00000, false, GOLD_MOVES, 0, 0, 0, 0},
    {"PBISHOP", "UM", 1, 0x30, true, mask({U, L, R, D, LONG_UL, LONG_UR, LONG_DL, LONG_DR}), 0, 0, 0, 0},
    {"PROOK", "RY", 1, 0xc0, true, mask({UL, UR, DL, DR, LONG_U, LONG_L, LONG_R, LONG_D}), 0, 0, 0, 0},
    {"KING", "OU", 0, 0xc0000000, false, mask({UL, U, UR, L, R, DL, D, DR}), 30, 32, 1, 9},
    {"GOLD", "KI", 0, 0x3c000000, false, GOLD_MOVES, 26, 30, 1, 9},
    {"PAWN", "FU", 0, 0x3ffff, true, mask({U}), 0, 18, 2, 8},
    {"LANCE", "KY", 1, 0xf, false, mask({LONG_U}), 32, 36, 2, 8},
    {"KNIGHT", "KE", 0, 0x3c0000, false, mask({UUL, UUR}), 18, 22, 3, 7},
    {"SILVER", "GI", 0, 0x3c00000, false, mask({UL, U, UR, DL, DR}), 22, 26, 1, 9},
    {"BISHOP", "KA", 1, 0x30, true, mask({LONG_UL, LONG_UR, LONG_DL, LONG_DR}), 36, 38, 1, 9},
    {"ROOK", "HI", 1, 0xc0, true, mask({LONG_U, LONG_L, LONG_R, LONG_D}), 38, 40, 1, 9},
};

}  // namespace

void PtypeTable::init() {
  std::fill(&effectTable_[0][0], &effectTable_[0][0] + PTYPEO_SIZE * Offset32::SIZE, 0);
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) {
    const PtypeRow& row = ROWS[t];
    names_[t] = row.name;
    csaNames_[t] = row.csaName;
    maskIndex_[t] = row.maskIndex;
    maskBits_[t] = row.maskBits;
    betterToPromote_[t] = row.betterToPromote;
    moveMasks_[t] = row.moveMask;
    indexMins_[t] = row.indexMin;
    indexLimits_[t] = row.indexLimit;
    standLimits_[playerToIndex(BLACK)][t] = row.blackStandLimit;
    standLimits_[playerToIndex(WHITE)][t] = row.whiteStandLimit;
  }
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) writeEffects(static_cast<Ptype>(t));
}

// BLACK's row uses the steps as listed; WHITE's row is the same piece turned round, so every
// step (and every line's unit step) is negated.
void PtypeTable::writeEffects(Ptype t) {
  for (Player owner : {BLACK, WHITE}) {
    const int sign = playerToSign(owner);
    int* row = effectTable_[ptypeOIndex(newPtypeO(owner, t))];
    for (int d = DIRECTION_MIN; d <= DIRECTION_MAX; ++d) {
      const Direction direction = static_cast<Direction>(d);
      if (!hasMove(t, direction)) continue;
      const int dx = sign * blackStep(direction).dx;
      const int dy = sign * blackStep(direction).dy;
      if (isShort(direction)) {
        row[Offset32(dx, dy).index()] = 1;
        continue;
      }
      const int unit = 16 * dx + dy;
      row[Offset32(dx, dy).index()] = 2 * unit + 1;
      for (int k = 2; k <= 8; ++k) row[Offset32(k * dx, k * dy).index()] = 2 * unit;
    }
  }
}

}  // namespace zuk

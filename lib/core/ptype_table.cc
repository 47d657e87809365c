#include "core/ptype_table.h"

#include "core/board_table.h"
#include "core/csa_names.h"
#include "core/piece_numbers.h"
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
  bool betterToPromote;
  int moveMask;
  int blackStandLimit;
  int whiteStandLimit;
};

// Indexed by Ptype. The number ranges and mask bits come from core/piece_numbers.h.
constexpr PtypeRow ROWS[PTYPE_SIZE] = {
    {"PTYPE_EMPTY", false, 0, 0, 0},
    {"PTYPE_EDGE", false, 0, 0, 0},
    {"PPAWN", true, GOLD_MOVES, 0, 0},
    {"PLANCE", false, GOLD_MOVES, 0, 0},
    {"PKNIGHT", false, GOLD_MOVES, 0, 0},
    {"PSILVER", false, GOLD_MOVES, 0, 0},
    {"PBISHOP", true, mask({U, L, R, D, LONG_UL, LONG_UR, LONG_DL, LONG_DR}), 0, 0},
    {"PROOK", true, mask({UL, UR, DL, DR, LONG_U, LONG_L, LONG_R, LONG_D}), 0, 0},
    {"KING", false, mask({UL, U, UR, L, R, DL, D, DR}), 1, 9},
    {"GOLD", false, GOLD_MOVES, 1, 9},
    {"PAWN", true, mask({U}), 2, 8},
    {"LANCE", false, mask({LONG_U}), 2, 8},
    {"KNIGHT", false, mask({UUL, UUR}), 3, 7},
    {"SILVER", false, mask({UL, U, UR, DL, DR}), 1, 9},
    {"BISHOP", true, mask({LONG_UL, LONG_UR, LONG_DL, LONG_DR}), 1, 9},
    {"ROOK", true, mask({LONG_U, LONG_L, LONG_R, LONG_D}), 1, 9},
};

}  // namespace

void PtypeTable::init() {
  std::fill(&effectTable_[0][0], &effectTable_[0][0] + PTYPEO_SIZE * Offset32::SIZE, 0);
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) {
    const PtypeRow& row = ROWS[t];
    names_[t] = row.name;
    csaNames_[t] = record::csa::PTYPE_CSA_CODES[t];
    // A promoted type shares its basic type's mask word and bits, since its pieces keep their
    // numbers; it has no number range of its own.
    const Ptype ptype = static_cast<Ptype>(t);
    const PieceNumberRange numbers = pieceNumberRange(isPiece(ptype) ? unpromote(ptype) : PTYPE_EMPTY);
    maskIndex_[t] = numbers.first / 32;
    maskBits_[t] = static_cast<std::uint32_t>(numbers.bits() >> (32 * maskIndex_[t]));
    betterToPromote_[t] = row.betterToPromote;
    moveMasks_[t] = row.moveMask;
    const PieceNumberRange own = pieceNumberRange(ptype);
    indexMins_[t] = own.first;
    indexLimits_[t] = own.limit;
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

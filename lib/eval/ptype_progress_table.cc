#include "eval/ptype_progress_table.h"

#include "core/pool_allocator_check.h"

#include <algorithm>

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

namespace {

constexpr int WEIGHTS[PTYPE_SIZE] = {
    0,   // PTYPE_EMPTY
    0,   // PTYPE_EDGE
    2,   // PPAWN
    5,   // PLANCE
    5,   // PKNIGHT
    7,   // PSILVER
    7,   // PBISHOP
    10,  // PROOK
    15,  // KING
    8,   // GOLD
    2,   // PAWN
    5,   // LANCE
    5,   // KNIGHT
    7,   // SILVER
    7,   // BISHOP
    10,  // ROOK
};

// Indexed by r + 1, r the rank counted from the owner's opponent's side (1..9).
constexpr int RANK_FACTORS[11] = {0, 0, 4, 4, 4, 3, 2, 1, 0, 0, 0};
constexpr int HAND_FACTOR = 2;

}  // namespace

void PtypeProgressTable::init() {
  std::fill(&values_[0][0], &values_[0][0] + PTYPEO_SIZE * Position::SIZE, 0);
  std::copy(std::begin(WEIGHTS), std::end(WEIGHTS), std::begin(weights_));
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    int* black = values_[ptypeOIndex(newPtypeO(BLACK, ptype))];
    int* white = values_[ptypeOIndex(newPtypeO(WHITE, ptype))];
    black[0] = white[0] = HAND_FACTOR * weights_[t];
    for (int x = 1; x <= 9; ++x) {
      for (int y = 1; y <= 9; ++y) {
        black[Position(x, y).index()] = weights_[t] * RANK_FACTORS[y + 1];
        white[Position(x, y).index()] = weights_[t] * RANK_FACTORS[11 - y];
      }
    }
  }
}

}  // namespace zuk

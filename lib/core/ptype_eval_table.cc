#include "core/ptype_eval_table.h"

#include "core/pool_allocator_check.h"

namespace zuk {

// The setting this unit was compiled with, checked against the library's as the unit is
// initialised, before main.
static const PoolAllocatorCheck unitPoolAllocatorCheck(ZUK_POOL_ALLOCATOR);

namespace {

// BLACK's material value, by Ptype.
constexpr int BLACK_VALUES[PTYPE_SIZE] = {
    0,      // PTYPE_EMPTY
    0,      // PTYPE_EDGE
    768,    // PPAWN
    768,    // PLANCE
    768,    // PKNIGHT
    768,    // PSILVER
    1472,   // PBISHOP
    1664,   // PROOK
    12800,  // KING
    768,    // GOLD
    128,    // PAWN
    512,    // LANCE
    512,    // KNIGHT
    704,    // SILVER
    1024,   // BISHOP
    1216,   // ROOK
};

}  // namespace

void PtypeEvalTable::init() {
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) {
    value_[ptypeOIndex(newPtypeO(BLACK, static_cast<Ptype>(t)))] = BLACK_VALUES[t];
    value_[ptypeOIndex(newPtypeO(WHITE, static_cast<Ptype>(t)))] = -BLACK_VALUES[t];
  }
  for (int v = PTYPEO_MIN; v <= PTYPEO_MAX; ++v) {
    const PtypeO ptypeO = static_cast<PtypeO>(v);
    // The formula runs over the empty and border kinds too; their entries are never read as
    // gains (those cells hold no piece), so they simply keep what the formula gives.
    promoteValue_[ptypeOIndex(ptypeO)] = value(ptypeO) - value(unpromote(ptypeO));
    captureValue_[ptypeOIndex(ptypeO)] = isPiece(ptypeO) ? value(captured(ptypeO)) - value(ptypeO) : 0;
  }
}

}  // namespace zuk

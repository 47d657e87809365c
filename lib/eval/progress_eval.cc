#include "eval/progress_eval.h"

#include "core/ptype_table.h"

namespace zuk::eval {

void countHandDirections(const state::NumEffectState& state, Player p, int counts[8]) {
  for (int d = UL; d <= DR; ++d) counts[d] = 0;
  for (const Ptype t : {ROOK, BISHOP, GOLD, SILVER, LANCE}) {
    const int n = state.handCount(p, t);
    if (n == 0) continue;
    for (int d = UL; d <= DR; ++d) {
      const Direction step = static_cast<Direction>(d);
      if (PtypeTable::hasMove(t, step) || PtypeTable::hasMove(t, shortToLong(step))) counts[d] += n;
    }
  }
}

}  // namespace zuk::eval

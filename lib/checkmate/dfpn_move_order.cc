/*
 * Sorts a list run by run. A new run starts at each board move whose piece kind before the move
 * differs from the current run's, and drops never break a run, so they sort with the board moves
 * around them.
 */
#include "checkmate/dfpn_move_order.h"

#include <algorithm>

namespace zuk::checkmate {

template <Player P>
void sortDfpnMoves(const state::NumEffectState& state, Move* first, Move* last) {
  const DfpnMoveOrder<P> order(state);
  Move* run = first;
  bool in_run = false;
  Ptype kind = PTYPE_EMPTY;
  for (Move* m = first; m != last; ++m) {
    if (m->isDrop()) continue;
    const Ptype c = m->oldPtype();
    if (in_run && c == kind) continue;
    if (m > run) std::sort(run, m, order);
    run = m;
    kind = c;
    in_run = true;
  }
  if (last > run) std::sort(run, last, order);
}

template void sortDfpnMoves<BLACK>(const state::NumEffectState&, Move*, Move*);
template void sortDfpnMoves<WHITE>(const state::NumEffectState&, Move*, Move*);

}  // namespace zuk::checkmate

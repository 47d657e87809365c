#ifndef ZUK_CHECKMATE_DFPN_MOVE_ORDER_H
#define ZUK_CHECKMATE_DFPN_MOVE_ORDER_H

// The order in which the proof-number search tries the children of a node.
//
// The node bodies take children with equal numbers in list order, so this order decides ties:
// moves to squares the mover holds first, then destinations nearest the mover's own side, the
// centre files before the edges, higher origins first (drops last), and a promotion directly
// before the same move without it. The list is not sorted whole: the generators emit moves piece
// kind by piece kind, and each stretch of one kind (with the drops standing in it) is sorted on
// its own, so the generators' grouping survives.

#include <cstdint>

#include "core/move.h"
#include "core/player.h"
#include "state/num_effect_state.h"

namespace zuk::checkmate {

// Strict weak order over moves of player P in one position (read before the moves).
template <Player P>
class DfpnMoveOrder {
 public:
  explicit DfpnMoveOrder(const state::NumEffectState& state) : state_(state) {}

  bool operator()(Move a, Move b) const {
    const bool safe_a = isSafe(a), safe_b = isSafe(b);
    if (safe_a != safe_b) return safe_a;
    const int key_a = key(a), key_b = key(b);
    if (key_a != key_b) return key_a > key_b;
    return a.isPromotion() && !b.isPromotion();
  }

  // The mover's attackers of the destination, counting a dropped piece, outnumber the
  // opponent's.
  bool isSafe(Move m) const {
    const int own = state_.countEffect(P, m.to()) + (m.isDrop() ? 1 : 0);
    return own > state_.countEffect(alt(P), m.to());
  }

  // Rank (nearest the mover's side first), file (5, 6, 4, 7, 3, 8, 2, 9, 1), origin square.
  static int key(Move m) {
    const int x = m.to().x(), y = m.to().y();
    const int file = 2 * (x < 10 - x ? x : 10 - x) + (x > 5 ? 1 : 0);
    const int rank = P == BLACK ? 16 * y : -16 * y;
    return (rank + file) * 256 + static_cast<int>(m.from().uintValue());
  }

 private:
  const state::NumEffectState& state_;
};

// Sorts each run of the list [first, last): a maximal stretch of board moves whose pieces are of
// one kind before the move, with the drops among them; drops before the first board move form a
// run of their own.
template <Player P>
void sortDfpnMoves(const state::NumEffectState& state, Move* first, Move* last);

}  // namespace zuk::checkmate

#endif

#ifndef ZUK_STATE_MOVE_ORDERINGS_H
#define ZUK_STATE_MOVE_ORDERINGS_H

#include "core/basic_type.h"
#include "core/ptype_eval_table.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <cstdlib>

namespace zuk::state {

// The orders that the quiescence searches, the exchange code and the exchange evaluation give
// their fixed-capacity lists before walking them. Each is an in-place unstable sort whose key
// comes from the element with shifts, masks and one table look-up; elements the order does not
// tell apart end in no particular order.

namespace ordering_detail {

// BLACK's (positive) value of the type a move's piece had before the move.
inline int moverValue(Move m) { return PtypeEvalTable::value(getPtype(m.oldPtypeO())); }

// What a capture wins: the captured piece, less the mover when the opponent can take back.
inline int captureGain(Move m, const NumEffectState& state) {
  const int gain = PtypeEvalTable::value(m.capturePtype());
  return state.hasEffectAt(alt(m.player()), m.to()) ? gain - moverValue(m) : gain;
}

// What the capture of a piece of this kind is worth, the same for both owners.
inline int absoluteCaptureValue(PtypeO v) { return std::abs(PtypeEvalTable::captureValue(v)); }

}  // namespace ordering_detail

// Cheapest mover first; among moves of the same piece value, promoting moves first.
template <class MoveList>
void sortMovesByMoverValue(MoveList& moves) {
  std::sort(moves.begin(), moves.end(), [](Move a, Move b) {
    const int va = ordering_detail::moverValue(a);
    const int vb = ordering_detail::moverValue(b);
    if (va != vb) return va < vb;
    return a.isPromotion() && !b.isPromotion();
  });
}

// Captures of the position, largest gain first; among equal gains, promoting moves first.
template <class MoveList>
void sortCapturesByGain(MoveList& moves, const NumEffectState& state) {
  std::sort(moves.begin(), moves.end(), [&state](Move a, Move b) {
    const int ga = ordering_detail::captureGain(a, state);
    const int gb = ordering_detail::captureGain(b, state);
    if (ga != gb) return ga > gb;
    return a.isPromotion() && !b.isPromotion();
  });
}

// Cheapest attacker first; equal values by square, ascending.
template <class AttackerList>
void sortAttackersByValue(AttackerList& attackers) {
  std::sort(attackers.begin(), attackers.end(), [](const PtypeOSquare& a, const PtypeOSquare& b) {
    const int va = ordering_detail::absoluteCaptureValue(a.ptypeO);
    const int vb = ordering_detail::absoluteCaptureValue(b.ptypeO);
    if (va != vb) return va < vb;
    return a.square.uintValue() < b.square.uintValue();
  });
}

}  // namespace zuk::state

#endif

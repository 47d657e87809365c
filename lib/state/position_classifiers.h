#ifndef ZUK_STATE_POSITION_CLASSIFIERS_H
#define ZUK_STATE_POSITION_CLASSIFIERS_H

#include "core/basic_type.h"

namespace zuk::state {

class SimpleState;
class NumEffectState;

// Small predicates over a position that the game rules and the searches ask at many nodes.
// They read the incremental attack sets instead of generating moves, walk at most one line each
// way and change nothing.

// Whether P may claim a win by entering king: P's king stands unattacked in P's promotion zone
// with at least ten other pieces of P there, and the pieces in the zone and in hand are worth
// 28 points for BLACK or 27 for WHITE (a rook or bishop, promoted or not, 5; any other piece 1;
// the king nothing). No other condition of the declaration rule is tested.
template <Player P>
bool canDeclareWin(const NumEffectState& state);
// The same for the side to move.
bool canDeclareWin(const NumEffectState& state);

// Whether P's piece leaving `from` for `to` opens a line from an opponent piece onto P's king,
// with `ignored` treated as empty (a square the exchange being simulated has already vacated).
// Works from the board alone, without the pin masks. The piece type is not used.
template <Player P>
bool isKingExposedByMove(const SimpleState& state, Ptype ptype, Position from, Position to, Position ignored);

// P has dropped (or is about to drop) a pawn on `pawn`, the square in front of the opponent's
// king on `king`: whether no other neighbour of that king is an escape. Capturing the pawn is
// not considered: callers ask only once they know that P defends the pawn and no other piece of
// the king's owner can legally take it, and then true means the drop would mate.
template <Player P>
bool isKingTrappedByPawnDrop(const NumEffectState& state, Position king, Position pawn);
// Whether the king's neighbour in `direction` (as the king's owner sees it) is an escape once
// the pawn stands on `pawn`; the attack sets are those from before the drop.
template <Player P>
bool isEscapeAfterPawnDrop(const NumEffectState& state, Position king, int direction, Position pawn);

}  // namespace zuk::state

#endif

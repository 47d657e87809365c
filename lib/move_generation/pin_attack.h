#ifndef ZUK_MOVE_GENERATION_PIN_ATTACK_H
#define ZUK_MOVE_GENERATION_PIN_ATTACK_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Two small generators of the quiescence search.
//
// Pin attacks: an opponent piece that stands alone between one of P's lances, bishops or rooks
// and the opponent king cannot leave its line, so attacking it is a threat it cannot simply
// step away from. generatePinAttacks<P,PT> looks at P's pieces of kind PT (LANCE 32-35, BISHOP
// 36-37, ROOK 38-39, promoted ones with the lines of the unpromoted kind, so a promoted lance
// pins only from right next to the piece) and, for each such pinned piece, appends the moves of
// generateMovesAttackingSquare<P> with its square as the target. At most one target per piece of
// P; nothing when the opponent has no king on the board.
//
// Lance drops behind a square: P's lance drops on the file behind the target (on P's side of
// it), nearest first, each with only empty cells between it and the target and on a cell the
// opponent does not attack; the walk stops at the first cell that fails, so every drop attacks
// the target and is not simply taken. The target itself is not examined.
//
// Both append behind what the list holds and test no capacity; the caller leaves room.

template <Player P, Ptype PT>
void generatePinAttacks(const state::NumEffectState& state, Move*& out);
// PT = ROOK, BISHOP, then LANCE, into one list.
template <Player P>
void generatePinAttacks(const state::NumEffectState& state, Move*& out);
// The same with the player chosen at run time: BLACK, or WHITE for any other value.
void generatePinAttacksOfPlayer(Player player, const state::NumEffectState& state, Move*& out);

template <Player P>
void generateLanceDropsToAttack(const state::NumEffectState& state, Position target, Move*& out);
// The same, but nothing when P holds no lance (the plain form trusts its caller to know).
template <Player P>
void generateLanceDropsToAttackIfHeld(const state::NumEffectState& state, Position target, Move*& out);

// The same, appending to a move list.
template <Player P, Ptype PT>
void generatePinAttacks(const state::NumEffectState& state, MoveStore& store) {
  generatePinAttacks<P, PT>(state, store.cursor());
}
template <Player P>
void generatePinAttacks(const state::NumEffectState& state, MoveStore& store) {
  generatePinAttacks<P>(state, store.cursor());
}
inline void generatePinAttacksOfPlayer(Player player, const state::NumEffectState& state, MoveStore& store) {
  generatePinAttacksOfPlayer(player, state, store.cursor());
}
template <Player P>
void generateLanceDropsToAttack(const state::NumEffectState& state, Position target, MoveVector& moves) {
  Move* out = moves.end();
  generateLanceDropsToAttack<P>(state, target, out);
  moves.setEnd(out);
}
template <Player P>
void generateLanceDropsToAttackIfHeld(const state::NumEffectState& state, Position target, MoveVector& moves) {
  Move* out = moves.end();
  generateLanceDropsToAttackIfHeld<P>(state, target, out);
  moves.setEnd(out);
}

}  // namespace zuk::move_generation

#endif

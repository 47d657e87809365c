#ifndef ZUK_EVAL_PLACEMENT_TERMS_H
#define ZUK_EVAL_PLACEMENT_TERMS_H

#include "core/player.h"
#include "state/num_effect_state.h"

namespace zuk::eval {

// Placement terms of the classic evaluation: fixed bonuses and penalties for a few shapes that
// the piece tables cannot see because they depend on the squares around a piece. Each is a pure
// function of the position made of a handful of board-word and attack-count tests on fixed
// squares, so the evaluation recomputes all of them after every move. Values are BLACK's view
// in evaluation units (a pawn is 2048); each term is a BLACK part and a mirrored WHITE part.

// Both rooks of one player in its promotion zone with the opponent's king there too: +-10240.
int rooksInEnemyCamp(const state::NumEffectState& state);
// A gold on ranks 4-6 whose square behind is occupied by its own side or attacked: -+512 each.
int blockedGoldPenalty(const state::NumEffectState& state);
// An unpromoted silver on ranks 4-6 whose two rear diagonals are both blocked: -+512 each.
int blockedSilverPenalty(const state::NumEffectState& state);
// A rook outside its zone whose file leads into the enemy camp: supported by a silver or behind
// an advancing pawn (+-4096), or on an open file it commands (+-2048).
int rookFileAttack(const state::NumEffectState& state);
// P's king on the opponent's back rank, or within three ranks of it with a free square ahead
// that the opponent does not hold: 8192 for BLACK, -8192 for WHITE.
template <Player P>
int enteringKing(const state::NumEffectState& state);
// A knight check against D's uncovered king that the attacker can bring about (a knight in hand
// or one reaching the check square): 3584, or 7168 with a gold in the attacker's hand; positive
// against WHITE's king, negative against BLACK's.
template <Player D>
int knightCheckThreat(const state::NumEffectState& state);
int knightCheckThreatSum(const state::NumEffectState& state);

}  // namespace zuk::eval

#endif

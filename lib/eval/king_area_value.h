#ifndef ZUK_EVAL_KING_AREA_VALUE_H
#define ZUK_EVAL_KING_AREA_VALUE_H

#include "core/direction.h"
#include "core/player.h"
#include "eval/progress_eval.h"
#include "state/num_effect_state.h"

namespace zuk::eval {

// The opponent's grip on the eight squares around a king. Each square is judged by one fixed
// rule from its attack counts, its occupant and the attacker's hand, so the value needs no
// search and costs one board word and one attack word per square; the evaluation recomputes it
// only when a move touched the 3x3 block around the king or the attacker's hand. A square from
// which the attacker would step onto the king weighs more the nearer it lies to the attacker's
// side: 6144/8192 ahead of the king (weak/strong), 3072/5120 beside it, 2048/4096 behind it.
// Values are BLACK's view: positive around WHITE's king, negative around BLACK's.

// The threat of A = alt(D) on the square from which one of A's pieces stepping d (A's frame)
// lands on D's king. 0 off the board, where D covers the square more often than A attacks it,
// and where A already stands; a square held by D counts only when A attacks it more often.
// Strong where A holds in hand a piece stepping d, or where A has the upper hand and the square
// lies in A's promotion zone or is attacked by one of A's golds, silvers, bishops or rooks.
template <Player D, Direction d>
int neighbourSquareThreat(const ProgressEval& e, const state::NumEffectState& state);

// The sum of the eight square threats around D's king; 0 without that king.
template <Player D>
int kingAreaValue(const ProgressEval& e, const state::NumEffectState& state);

// Readings of quantities that the evaluation forms inside its value, for inspection.
// Both kings' values computed afresh, each scaled by the pressure its attacker puts on it.
int scaledKingAreaValue(const ProgressEval& e, const state::NumEffectState& state);
// The endgame share's progress bonus weighted by progress16: (progress16 * 1600 * D) / 16.
int progressBonusTerm(const ProgressEval& e);
// The three mobility members scaled as the feature value adds them.
int mobilityValueTerm(const ProgressEval& e);

}  // namespace zuk::eval

#endif

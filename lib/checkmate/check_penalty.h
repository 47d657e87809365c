#ifndef ZUK_CHECKMATE_CHECK_PENALTY_H
#define ZUK_CHECKMATE_CHECK_PENALTY_H

// What a check costs the proof-number search beyond its estimate: a checking piece that lands
// where the defender holds at least as many attackers as the attacker is likely to be taken, so
// the proof through it is charged more; a gold or a major piece more than a pawn. Half when both
// sides are even at two attackers or more, where an exchange may still favour the attacker.
// Captures cost nothing.

#include "core/basic_type.h"
#include "state/num_effect_state.h"

namespace zuk::checkmate {

// The penalty (0 to 4) of P's check move, read in the position before it.
template <Player P>
int checkPenalty(const state::NumEffectState& state, Move move);
int checkPenalty(Player attacker, const state::NumEffectState& state, Move move);

}  // namespace zuk::checkmate

#endif

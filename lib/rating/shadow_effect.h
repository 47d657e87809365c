#ifndef ZUK_RATING_SHADOW_EFFECT_H
#define ZUK_RATING_SHADOW_EFFECT_H

#include "core/basic_type.h"

namespace zuk::state {
class NumEffectState;
}

namespace zuk::rating {

// A player's hidden supporters of a square: its long-range pieces lined up behind an opponent
// piece that attacks the square, which gain an effect there as soon as that attacker moves onto
// it (to capture, say) and so can answer the capture. Read from the position's per-piece table
// of the long piece whose line stops on each piece, so no line is walked on the board. The count
// stops at 2, all that its users tell apart; an opponent piece in the chain hides everything
// behind it, and a knight's jump is no line.
int countShadowEffect(const state::NumEffectState& state, Position square, Player p);
// Whether countShadowEffect would be at least 1.
bool hasShadowEffect(const state::NumEffectState& state, Position square, Player p);

}  // namespace zuk::rating

#endif

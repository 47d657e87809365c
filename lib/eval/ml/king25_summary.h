#ifndef ZUK_EVAL_ML_KING25_SUMMARY_H
#define ZUK_EVAL_ML_KING25_SUMMARY_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// The learned terms of the summary of each king's 5 x 5 area and its effect-count terms. The
// evaluation object calls each of them at a fixed step of its construction and of its update; the
// terms read the object's counters and write only their own fields, so that filling in a family
// changes this module and nothing else. A term not yet built contributes zero and leaves its fields
// as construction set them (zero).

// Writes the summary of the area around Attacker's opponent's king: king25_pieces,
// king25_supported, attacked_row_bits and safe_row_bits of that king, king25_attack and
// king25_supported_count of Attacker and king25_defense of the king's owner.
template <Player Attacker>
void king25AttackSummary(const state::NumEffectState& state, OpenMidEndingEval& eval);

struct King25EffectAttack {
  // Single-stage, from king25_attack and the kings' ranks.
  static int eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct King25EffectDefense {
  // From king25_defense and the kings' ranks.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

struct King25EffectCount {
  // From king25_supported_count and the piece counts of king25_attack.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

}  // namespace zuk::eval::ml

#endif

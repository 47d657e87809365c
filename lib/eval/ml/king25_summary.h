#ifndef ZUK_EVAL_ML_KING25_SUMMARY_H
#define ZUK_EVAL_ML_KING25_SUMMARY_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// What each side brings to bear on the 5 x 5 area around a king, gathered once per king and kept
// in the evaluation object: the pieces with an effect there, the attacker's pieces among them
// that the attacker protects, effect sums and piece counts of both sides, and per file of the
// area which squares the attacker covers and which squares the king could step to. Several
// king-area terms read it; the update rebuilds a king's summary only when the move touched that
// area or changed the protection of a piece attacking it. Three terms come from its counts
// alone: the effect-count, attack and defence terms.

// Writes the summary of the area around Attacker's opponent's king: king25_pieces,
// king25_supported, attacked_row_bits and safe_row_bits of that king, king25_attack and
// king25_supported_count of Attacker and king25_defense of the king's owner. Sums are capped at
// 127, piece counts at 16.
template <Player Attacker>
void king25AttackSummary(const state::NumEffectState& state, OpenMidEndingEval& eval);

// Single-stage, from king25_attack and the kings' ranks: WHITE's king's area (BLACK attacking)
// minus BLACK's king's area. Its tables are filled by the loader (King25EffectTables).
struct King25EffectAttack {
  static int eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

// From king25_defense and the kings' ranks: BLACK's own pieces around BLACK's king minus WHITE's
// around WHITE's king. Tables filled by the loader, lane by lane.
struct King25EffectDefense {
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);
};

// From the attacker's piece count and its supported piece count, by the attacked king's rank:
// WHITE's king's area minus BLACK's.
struct King25EffectCount {
  static constexpr int SIZE = 17 * 17;
  static constexpr int Y_SIZE = 9 * SIZE;

  // Stage-major blocks of 3 x SIZE and 3 x Y_SIZE.
  static void setUp(const Weights& weights);
  static void setUpY(const Weights& weights);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt tableY[Y_SIZE];
};

}  // namespace zuk::eval::ml

#endif

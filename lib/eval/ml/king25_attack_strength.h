#ifndef ZUK_EVAL_ML_KING25_ATTACK_STRENGTH_H
#define ZUK_EVAL_ML_KING25_ATTACK_STRENGTH_H

#include "core/move.h"
#include "core/player.h"
#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

namespace zuk::eval::ml {

class OpenMidEndingEval;

// How strong each side's attack on the opponent king's 5 x 5 area is, from piece counts alone:
// the heavy pieces (silvers, golds, kings, bishops, rooks and every promoted piece) that bear on
// the area, the heavy pieces in hand, knights, and the attacker's pieces backing up an attack on
// a defending heavy piece; and the same heavy counts set against the defender's. Both read the
// area's piece mask that the summary keeps, so they are recomputed after every move at the cost
// of a few population counts. The rank index counts the defending king's rank from the
// attacker's side.
struct King25Attack {
  static constexpr int SIZE = 2400;
  static constexpr int Y_SIZE = 9 * SIZE;

  // Stage-major blocks.
  static void setUp(const Weights& weights);
  static void setUpY(const Weights& weights);

  // The index (g + 10 ka + 20 h + 200 kh + 400 s) of A's attack on its opponent's king.
  template <Player A>
  static int index(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // A's attack value, negated for WHITE.
  template <Player A>
  static MultiInt evalFor(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  // BLACK's attack minus WHITE's, from the stored king25_pieces.
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt tableY[Y_SIZE];
};

struct King25AttackDefense {
  static constexpr int SIZE = 100;
  static constexpr int Y_SIZE = 9 * SIZE;

  static void setUp(const Weights& weights);
  static void setUpY(const Weights& weights);

  // The index 10 d + a of A's attack on its opponent's king.
  template <Player A>
  static int index(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  template <Player A>
  static MultiInt evalFor(const state::NumEffectState& state, const OpenMidEndingEval& eval);
  static MultiInt eval(const state::NumEffectState& state, const OpenMidEndingEval& eval);

  alignas(16) static MultiInt table[SIZE];
  alignas(16) static MultiInt tableY[Y_SIZE];
};

}  // namespace zuk::eval::ml

#endif

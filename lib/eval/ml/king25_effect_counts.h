#ifndef ZUK_EVAL_ML_KING25_EFFECT_COUNTS_H
#define ZUK_EVAL_ML_KING25_EFFECT_COUNTS_H

#include "core/player.h"
#include "eval/ml/weights.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::eval::ml {

// Terms of the feature library over the two numbers that sum up a side's presence in a king's
// 5 x 5 area, the effects it has there (capped at 127) and how many of its pieces bear on it
// (capped at 16), indexed 128 x pieces + effects. The evaluation reads the same numbers through
// its own effect-count tables, so these stay outside it, single-stage, filled only by callers of
// their set-ups; in the running program they hold zeros.

// An attack table and a defence table, and both again by the rank of the king whose area is
// counted (2176 x rank + 128 x pieces + effects, the rank from that king's owner's side). No
// evaluation of their own.
struct King25EffectBoth {
  static constexpr int SIZE = 2176;
  static constexpr int WEIGHTS = 2 * SIZE;

  // Zeros both tables, then takes exactly 4352 weights: attack, then defence.
  static void setUp(const Weights& weights);

  static std::int32_t attack[SIZE];
  static std::int32_t defense[SIZE];
};

struct King25EffectBothY {
  static constexpr int SIZE = 9 * King25EffectBoth::SIZE;
  static constexpr int WEIGHTS = 2 * SIZE;

  // Takes exactly 39168 weights: attack, then defence.
  static void setUp(const Weights& weights);

  static std::int32_t attack[SIZE];
  static std::int32_t defense[SIZE];
};

// How strongly each side attacks the other king's area, by the attacker's numbers alone.
struct King25EffectAttackDirect {
  static constexpr int SIZE = 2176;

  struct Count {
    int effects = 0;
    int pieces = 0;
    bool operator==(const Count&) const = default;
  };

  // Zeros the table, then fills it from the first weights.
  static void setUp(const Weights& weights);
  // Attacker's effects on the area of its opponent's king, summed over the squares, and the number
  // of Attacker's pieces among them, each capped.
  template <Player Attacker>
  static Count count(const state::NumEffectState& state);
  // BLACK attacking WHITE's king's area minus WHITE attacking BLACK's.
  static int eval(const state::NumEffectState& state);

  static std::int32_t table[SIZE];
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_KING25_EFFECT_TABLES_H
#define ZUK_EVAL_ML_KING25_EFFECT_TABLES_H

#include "eval/ml/multi_int.h"

#include <cstdint>

namespace zuk::eval::ml {

// The four effect-count tables of the king's 5 x 5 area that the weight-file loader fills itself
// (no family set-up of their own): the attack tables are single-stage integers, the defence
// tables staged, each of their lanes read in its own stage pass. Indexed 128 x pieces + effects
// (and 2176 x rank + 128 x pieces + effects for the rank tables) by the area terms.
struct King25EffectTables {
  static constexpr int SIZE = 2176;
  static constexpr int Y_SIZE = 19584;

  static std::int32_t attack[SIZE];
  static std::int32_t attackY[Y_SIZE];
  alignas(16) static MultiInt defense[SIZE];
  alignas(16) static MultiInt defenseY[Y_SIZE];
};

}  // namespace zuk::eval::ml

#endif

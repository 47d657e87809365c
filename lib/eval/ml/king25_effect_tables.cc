/*
 * Defines storage for the four loader-filled effect-count tables; the staged defence tables are
 * 16-byte aligned.
 */
#include "eval/ml/king25_effect_tables.h"

namespace zuk::eval::ml {

std::int32_t King25EffectTables::attack[SIZE];
std::int32_t King25EffectTables::attackY[Y_SIZE];
alignas(16) MultiInt King25EffectTables::defense[SIZE];
alignas(16) MultiInt King25EffectTables::defenseY[Y_SIZE];

}  // namespace zuk::eval::ml

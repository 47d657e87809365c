/*
 * Loads three single-stage tables over a side's capped effect sum and piece count in a king's 5 x
 * 5 area, and evaluates the direct-attack term from them. count walks the area of Attacker's
 * opponent's king, summing Attacker's effects and merging the masks of Attacker's pieces that
 * reach each square; eval turns each side's pair into the index 128 x pieces + effects and
 * subtracts WHITE's attack from BLACK's.
 */
#include "eval/ml/king25_effect_counts.h"

#include "eval/ml/king_area_terms.h"
#include "eval/ml/single_stage_table_copy.h"

#include <algorithm>
#include <iterator>

namespace zuk::eval::ml {

using state::NumEffectState;

std::int32_t King25EffectBoth::attack[SIZE];
std::int32_t King25EffectBoth::defense[SIZE];
std::int32_t King25EffectBothY::attack[SIZE];
std::int32_t King25EffectBothY::defense[SIZE];
std::int32_t King25EffectAttackDirect::table[SIZE];

namespace {

// With effects at most 127 and pieces at most 16, 128 x pieces + effects stays inside SIZE: 128 x
// 16 + 127 = 2175.
constexpr int MAX_EFFECTS = 127;
constexpr int MAX_PIECES = 16;

// Reads 2 x size weights: the first size go to first, the next size go to second.
void copyPair(const Weights& weights, std::int32_t* first, std::int32_t* second, int size) {
  for (int i = 0; i < size; ++i) {
    first[i] = weights[i];
    second[i] = weights[size + i];
  }
}

}  // namespace

void King25EffectBoth::setUp(const Weights& weights) {
  requireAtLeast(weights, WEIGHTS, "King25EffectBoth::setUp");
  std::fill(std::begin(attack), std::end(attack), 0);
  std::fill(std::begin(defense), std::end(defense), 0);
  copyPair(weights, attack, defense, SIZE);
}

void King25EffectBothY::setUp(const Weights& weights) {
  requireAtLeast(weights, WEIGHTS, "King25EffectBothY::setUp");
  copyPair(weights, attack, defense, SIZE);
}

void King25EffectAttackDirect::setUp(const Weights& weights) {
  copyWeightsZeroed(weights, table, "King25EffectAttackDirect::setUp");
}

template <Player Attacker>
King25EffectAttackDirect::Count King25EffectAttackDirect::count(const NumEffectState& state) {
  int effects = 0;
  PieceMask pieces;
  forEachKingAreaSquare<alt(Attacker)>(state, [&](Position square, int, int) {
    effects += state.countEffect(Attacker, square);
    // OR-ing the masks counts a piece that reaches several squares of the area only once.
    pieces |= state.attackersOf(Attacker, square);
  });
  return {std::min(effects, MAX_EFFECTS), std::min(pieces.countBit(), MAX_PIECES)};
}

template King25EffectAttackDirect::Count King25EffectAttackDirect::count<BLACK>(const NumEffectState&);
template King25EffectAttackDirect::Count King25EffectAttackDirect::count<WHITE>(const NumEffectState&);

int King25EffectAttackDirect::eval(const NumEffectState& state) {
  const Count onWhite = count<BLACK>(state);
  const Count onBlack = count<WHITE>(state);
  return table[128 * onWhite.pieces + onWhite.effects] - table[128 * onBlack.pieces + onBlack.effects];
}

}  // namespace zuk::eval::ml

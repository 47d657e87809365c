/*
 * Zeroes every weight table of the terms outside the evaluation and builds the weight vectors
 * tests feed to their set-ups. clearOutsideTables walks each term's tables, looping over arrays of
 * tables and naming single ones directly, and all of them go through one array-zeroing template.
 */
#include "eval/ml/outside_terms_fixture.h"

#include "eval/ml/attacked_piece_turn.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/king25_area_squares.h"
#include "eval/ml/king25_effect_counts.h"
#include "eval/ml/king8_neighbours.h"
#include "eval/ml/major_piece_rank.h"

#include <algorithm>
#include <iterator>

namespace zuk::test {

using namespace eval::ml;

namespace {

// Works on any fixed-size array, since std::begin and std::end span its whole extent.
template <class T>
void zero(T& table) {
  std::fill(std::begin(table), std::end(table), 0);
}

}  // namespace

void clearOutsideTables() {
  // A caller-owned table such as the tests' callersTable is not cleared here; those tests reset it
  // themselves.
  for (auto& t : King25EmptyUnsupported::fixedTables) zero(t);
  for (auto& t : King25EmptySquare::table) zero(t);
  for (auto& t : King25EffectSquare::table) zero(t);
  for (auto& t : King8EmptyNeighbour::table) zero(t);
  for (auto& t : King8OwnNeighbour::table) zero(t);
  for (auto& t : King8NeighbourLiberty::empty) zero(t);
  for (auto& t : King8NeighbourLiberty::own) zero(t);
  zero(King8EmptyNeighbourY::tableA);
  zero(King8EmptyNeighbourY::tableB);
  zero(King8EmptyNeighbourY::tableC);
  zero(King8EmptyNeighbourY::tableD);
  zero(King25EffectBoth::attack);
  zero(King25EffectBoth::defense);
  zero(King25EffectBothY::attack);
  zero(King25EffectBothY::defense);
  zero(King25EffectAttackDirect::table);
  zero(AttackedPieceTurn::table);
  for (auto& t : MajorPieceRank::table) zero(t);
  zero(RookWithoutOwnPawn::weight);
}

std::unique_ptr<Weights> randomWeights(int count, std::uint32_t seed) {
  auto weights = std::make_unique<Weights>(count);
  fillRandom(*weights, seed);
  return weights;
}

std::unique_ptr<Weights> oneHotWeights(int count, int cell, int value) {
  auto weights = std::make_unique<Weights>(count);
  // The value is narrowed to 16 bits, so only values in the int16 range, such as the tests' 9 and
  // -4, arrive unchanged.
  weights->setValue(cell, static_cast<std::int16_t>(value));
  return weights;
}

}  // namespace zuk::test

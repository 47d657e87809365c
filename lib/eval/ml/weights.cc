/*
 * Provides the storage of Weights and MultiWeights: allocation to a size, zeroing, and filling
 * with pseudo-random values in -128..127 taken from the fixed-seed generator.
 */
#include "eval/ml/weights.h"

#include "core/random.h"

#include <algorithm>

namespace zuk::eval::ml {
namespace {

// The low 8 bits give 0..255, and subtracting 128 gives -128..127: a draw of 0 gives -128 and a
// draw of 255 gives 127.
std::int16_t randomWeight() { return static_cast<std::int16_t>(static_cast<int>(randomWithFixedSeed() & 255) - 128); }

}  // namespace

// make_unique of an array value-initialises it, so a new vector starts all 0.
Weights::Weights(std::size_t dimension)
    : capacity_(dimension), dimension_(dimension), data_(std::make_unique<std::int16_t[]>(dimension)) {}

Weights::~Weights() = default;

void Weights::resize(std::size_t dimension) {
  // Any size change reallocates, shrinking included, so after this capacity always equals
  // dimension.
  if (dimension != capacity_) {
    data_ = std::make_unique<std::int16_t[]>(dimension);
    capacity_ = dimension;
  }
  dimension_ = dimension;
  std::fill_n(data_.get(), dimension_, std::int16_t{0});
}

void Weights::randomize() {
  for (std::size_t i = 0; i < dimension_; ++i) data_[i] = randomWeight();
}

MultiWeights::MultiWeights(std::size_t dimension) : values_(dimension), dimension_(dimension) {}

MultiWeights::~MultiWeights() = default;

void MultiWeights::resize(std::size_t dimension) {
  values_.resize(dimension);
  dimension_ = dimension;
  std::fill(values_.begin(), values_.end(), MultiInt());
}

// Uses one draw per lane, lanes 0, 1, 2 of entry 0 first, so the sequence depends on the order of
// the loops.
void MultiWeights::randomize() {
  for (MultiInt& value : values_)
    for (int lane = 0; lane < 3; ++lane) value[lane] = randomWeight();
}

}  // namespace zuk::eval::ml

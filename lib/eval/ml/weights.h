#ifndef ZUK_EVAL_ML_WEIGHTS_H
#define ZUK_EVAL_ML_WEIGHTS_H

#include "eval/ml/multi_int.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zuk::eval::ml {

// A vector of signed 16-bit weights: the unit in which the weight-file loader hands each block
// to the set-up of its family, and in which the piece-pair weights stay resident. Two bytes an
// entry keep the largest block (1.5 million entries) small until its set-up has copied it into
// the family's own tables. Each owner frees its own array, so a Weights is never copied.
class Weights {
 public:
  explicit Weights(std::size_t dimension = 0);
  virtual ~Weights();
  Weights(const Weights&) = delete;
  Weights& operator=(const Weights&) = delete;

  std::size_t dimension() const { return dimension_; }
  std::size_t capacity() const { return capacity_; }
  std::int16_t value(std::size_t i) const { return data_[i]; }
  std::int16_t operator[](std::size_t i) const { return data_[i]; }
  void setValue(std::size_t i, std::int16_t value) { data_[i] = value; }
  const std::int16_t* data() const { return data_.get(); }

  // Sets the dimension; any dimension other than the capacity reallocates to exactly that many
  // entries. All entries in use are 0 afterwards.
  void resize(std::size_t dimension);
  // Every entry in use := (r & 255) - 128, one draw of the fixed-seed generator per entry.
  void randomize();

 private:
  std::size_t capacity_;
  std::size_t dimension_;
  std::unique_ptr<std::int16_t[]> data_;
};

// A vector of staged values with the same interface. The library offers it; the evaluation
// itself keeps its staged tables as plain arrays.
class MultiWeights {
 public:
  explicit MultiWeights(std::size_t dimension = 0);
  virtual ~MultiWeights();
  MultiWeights(const MultiWeights&) = delete;
  MultiWeights& operator=(const MultiWeights&) = delete;

  std::size_t dimension() const { return dimension_; }
  const MultiInt& value(std::size_t i) const { return values_[i]; }
  MultiInt& value(std::size_t i) { return values_[i]; }

  // Grows with zero entries or shrinks to the dimension, then sets every entry to 0.
  void resize(std::size_t dimension);
  // Lanes 0, 1 and 2 of each entry in turn := (r & 255) - 128; lane 3 is left alone.
  void randomize();

 private:
  std::vector<MultiInt> values_;
  std::size_t dimension_;
};

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_SINGLE_STAGE_TABLE_COPY_H
#define ZUK_EVAL_ML_SINGLE_STAGE_TABLE_COPY_H

#include "eval/ml/weights.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zuk::eval::ml {

// The single-stage term tables that the weight-file loader does not feed take their weights from
// whoever calls the set-up, with no file format to vouch for the size. A vector too long for the
// table, or too short for a set-up that reads a fixed number, is refused with the set-up's name
// instead of being written past the table or read past the vector.

inline void refuseWeights(const Weights& weights, const std::string& taken, const char* setUp) {
  throw std::invalid_argument(std::string(setUp) + ": " + std::to_string(weights.dimension()) + " weights given, " +
                              taken + " taken");
}

// For a set-up that reads the first `count` weights.
inline void requireAtLeast(const Weights& weights, std::size_t count, const char* setUp) {
  if (weights.dimension() < count) refuseWeights(weights, std::to_string(count), setUp);
}

// For a set-up that copies the whole vector into a table of `entries`.
inline void requireAtMost(const Weights& weights, std::size_t entries, const char* setUp) {
  if (weights.dimension() > entries) refuseWeights(weights, "at most " + std::to_string(entries), setUp);
}

// weights[i] -> table[i] for every weight of the vector, which must not be longer than the table;
// the rest of the table keeps its entries.
inline void copyWeights(const Weights& weights, std::int32_t* table, std::size_t entries, const char* setUp) {
  requireAtMost(weights, entries, setUp);
  for (std::size_t i = 0; i < weights.dimension(); ++i) table[i] = weights[i];
}

template <std::size_t N>
void copyWeights(const Weights& weights, std::int32_t (&table)[N], const char* setUp) {
  copyWeights(weights, table, N, setUp);
}

// The same into a table zeroed first; a refused vector leaves the table as it was.
template <std::size_t N>
void copyWeightsZeroed(const Weights& weights, std::int32_t (&table)[N], const char* setUp) {
  requireAtMost(weights, N, setUp);
  std::fill(std::begin(table), std::end(table), 0);
  copyWeights(weights, table, N, setUp);
}

}  // namespace zuk::eval::ml

#endif

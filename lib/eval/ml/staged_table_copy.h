#ifndef ZUK_EVAL_ML_STAGED_TABLE_COPY_H
#define ZUK_EVAL_ML_STAGED_TABLE_COPY_H

#include "eval/ml/multi_int.h"
#include "eval/ml/weights.h"

#include <cstddef>

namespace zuk::eval::ml {

// The learned blocks arrive as flat runs of integers in one of two layouts: all three stages of a
// table one after the other (stage-major), or one stage per block. Every family copies its tables
// through these two, so the layouts are read the same way everywhere.

// weights[lane * entries + i] -> table[i][lane] for the three stages.
inline void copyStageMajor(const Weights& weights, MultiInt* table, int entries) {
  for (int lane = 0; lane < 3; ++lane)
    for (int i = 0; i < entries; ++i) table[i][lane] = weights[static_cast<std::size_t>(lane * entries + i)];
}

template <int N>
void copyStageMajor(const Weights& weights, MultiInt (&table)[N]) {
  copyStageMajor(weights, table, N);
}

// weights[i] -> table[i][stage], for one stage's block.
inline void copyLane(const Weights& weights, int stage, MultiInt* table, int entries) {
  for (int i = 0; i < entries; ++i) table[i][stage] = weights[static_cast<std::size_t>(i)];
}

template <int N>
void copyLane(const Weights& weights, int stage, MultiInt (&table)[N]) {
  copyLane(weights, stage, table, N);
}

}  // namespace zuk::eval::ml

#endif

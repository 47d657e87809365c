#ifndef ZUK_EVAL_ML_LEARNED_DATA_WRITER_H
#define ZUK_EVAL_ML_LEARNED_DATA_WRITER_H

#include "eval/ml/progress_file_format.h"
#include "eval/ml/weight_file_format.h"

#include <functional>
#include <iosfwd>

namespace zuk::eval::ml {

// Writers of the two text files of the learned evaluation. The original learned data are not
// ours to ship, so the data we run and test with are written by these, block by block in the
// order the loaders read; the caller only says what each integer is. Each integer is written in
// decimal on a line of its own; the caller checks the stream.

// The value of integer `index` (0-based, within the block) of a block.
using WeightFileValue = std::function<int(const WeightBlock& block, int index)>;
void writeWeightFile(std::ostream& os, const WeightFileValue& value);

// The value of entry `index` of a progress table; the maximum is table 15, entry 0.
using ProgressFileValue = std::function<int(const ProgressFileTable& table, int index)>;
void writeProgressFile(std::ostream& os, const ProgressFileValue& value);

}  // namespace zuk::eval::ml

#endif

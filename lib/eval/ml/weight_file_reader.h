#ifndef ZUK_EVAL_ML_WEIGHT_FILE_READER_H
#define ZUK_EVAL_ML_WEIGHT_FILE_READER_H

#include "eval/ml/weight_file_format.h"
#include "eval/ml/weights.h"

#include <functional>
#include <string>

namespace zuk::eval::ml {

// Receives one block of the weight file: its description and its integers, each a signed 16-bit
// value (the tables hold no more; a file with a value beyond them is refused).
using WeightBlockReceiver = std::function<void(const WeightBlock& block, const Weights& weights)>;

// Walks the weight file by its block description: reads each block into a fresh, zeroed Weights
// of the block's size and hands it on, in file order. Every block is handed on even after
// reading has failed (the entries not read as 0), so that a failed load still runs every step
// and leaves no table with values of an earlier attempt. Returns where and why reading stopped,
// naming the file, or "" when all integers were read and nothing but whitespace follows them.
std::string readWeightFile(const std::string& path, const WeightBlockReceiver& receive);

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_OPEN_MID_ENDING_EVAL_BLOCKS_H
#define ZUK_EVAL_ML_OPEN_MID_ENDING_EVAL_BLOCKS_H

#include "eval/ml/weight_file_format.h"
#include "eval/ml/weights.h"

namespace zuk::eval::ml {

// Hands one block of the weight file to the set-up, or the table, that receives it. The loader
// calls it for every block it reads; the random initialisation calls it for the blocks it draws
// instead of reading, so that both fill the tables through the same set-ups.
void receiveWeightBlock(const WeightBlock& block, const Weights& weights);

}  // namespace zuk::eval::ml

#endif

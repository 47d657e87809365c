/*
 * Installs a small learned piece table and a synthetic progress file for tests, undoes both, and
 * supplies the classic values as a weight map.
 */
#include "support/learned_piece_values.h"

#include "core/ptype_eval_table.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/piece_eval.h"
#include "eval/ml/weights.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk::test {

void setLearnedPieceValues(const TemporaryDirectory& directory, const std::map<Ptype, int>& weights, int maxProgress) {
  eval::ml::Weights block(PTYPE_SIZE);
  // Every type starts at 0, so types missing from weights stay 0.
  for (int t = 0; t < PTYPE_SIZE; ++t) block.setValue(t, 0);
  for (const auto& [ptype, weight] : weights) block.setValue(ptype, static_cast<std::int16_t>(weight));
  eval::ml::PieceEval::setUp(block);

  std::string progress;
  // FILE_INTEGERS - 1 zeros and then maxProgress; with FILE_INTEGERS 3 the file reads 0, 0,
  // maxProgress, one per line.
  for (int i = 1; i < eval::ml::NewProgress::FILE_INTEGERS; ++i) progress += "0\n";
  progress += std::to_string(maxProgress) + "\n";
  const std::string path = directory.file("progress.txt");
  writeFile(path, progress);
  // Reset first, so the load below starts from the not-loaded state.
  eval::ml::NewProgress::resetForTesting();
  ASSERT_TRUE(eval::ml::NewProgress::load(path));
}

void clearLearnedPieceValues() {
  eval::ml::PieceEval::setUp(eval::ml::Weights(0));
  eval::ml::NewProgress::resetForTesting();
}

std::map<Ptype, int> classicPieceWeights() {
  std::map<Ptype, int> weights;
  // Types from PPAWN to PTYPE_MAX, the king excluded so that its value stays the library's.
  for (int t = PPAWN; t <= PTYPE_MAX; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    if (ptype != KING) weights[ptype] = PtypeEvalTable::value(ptype);
  }
  return weights;
}

}  // namespace zuk::test

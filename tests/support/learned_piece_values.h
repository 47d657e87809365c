#ifndef ZUK_TESTS_SUPPORT_LEARNED_PIECE_VALUES_H
#define ZUK_TESTS_SUPPORT_LEARNED_PIECE_VALUES_H

#include "core/ptype.h"
#include "support/temporary_directory.h"

#include <map>

namespace zuk::test {

// The learned evaluation's piece values and progress maximum, put in place without its large
// weight file: the piece block goes straight to its table, the maximum comes from a progress
// file of zeros. `weights` are BLACK's values by type, every other type 0 (the kings keep the
// library's own value, as after any load).
void setLearnedPieceValues(const TemporaryDirectory& directory, const std::map<Ptype, int>& weights, int maxProgress);
// Every piece value back to 0 and the progress weights marked as not loaded.
void clearLearnedPieceValues();

// The library's classic piece values as learned weights, the learned data's material kind.
std::map<Ptype, int> classicPieceWeights();

}  // namespace zuk::test

#endif

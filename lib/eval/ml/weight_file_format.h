#ifndef ZUK_EVAL_ML_WEIGHT_FILE_FORMAT_H
#define ZUK_EVAL_ML_WEIGHT_FILE_FORMAT_H

#include "eval/ml/integer_file_reader.h"

#include <array>
#include <cstdint>

namespace zuk::eval::ml {

// The weight file of the learned evaluation is nothing but 4,227,872 integers: no header, no
// counts, no separators. What each integer means follows from its place alone, so the order of
// the blocks is the format. It is written down once, here, as data: the loader walks this list
// and hands each block to its receiver, and the writers of our own data files write by it, so
// the two can never disagree on an offset.

// How the integers of a block map onto the entries of its table.
enum class BlockLayout {
  SingleStage,  // entry i is integer i
  StageLane,    // integer i fills lane `stage` of staged entry i; the other lanes come from the
                // same table's blocks in the other two stage passes
  StageMajor,   // 3 x N: integers [0, N) are lane 0 of entries 0..N-1, [N, 2N) lane 1, [2N, 3N)
                // lane 2; a block holding two tables has the second one's 3 x N right after
};

struct WeightBlock {
  int position;      // 1..169, the block's place in the file
  const char* name;  // the table or family whose set-up receives it
  BlockLayout layout;
  int stage;          // the lane a StageLane block fills (its stage pass); 0 otherwise
  int entries;        // N, the table entries it fills
  int secondEntries;  // N of a second stage-major table in the same block, else 0
  int integers;       // how many integers of the file it takes
  int offset;         // index in the file of its first integer
};

// The file's name in the home directory's "data" directory.
inline constexpr const char WEIGHT_FILE_NAME[] = "test-eval.txt";

inline constexpr int STAGE_COUNT = 3;
inline constexpr int WEIGHT_FILE_BLOCK_COUNT = 169;
inline constexpr int WEIGHT_FILE_INTEGERS = 4227872;
// The most bytes the file can take (integerFileMaxBytes: 32 a number), about 135 MB; a larger
// file is refused before it is read.
inline constexpr std::uint64_t WEIGHT_FILE_MAX_BYTES = integerFileMaxBytes(WEIGHT_FILE_INTEGERS);
// The 25 per-stage blocks are read three times over, lane 0, 1 and 2, from position 6 on.
inline constexpr int STAGE_PASS_BLOCK_COUNT = 25;
inline constexpr int FIRST_STAGE_PASS_POSITION = 6;

using WeightFileBlocks = std::array<WeightBlock, WEIGHT_FILE_BLOCK_COUNT>;

// Every block of the file, in file order (element i is position i + 1).
const WeightFileBlocks& weightFileBlocks();
const WeightBlock& weightFileBlock(int position);

}  // namespace zuk::eval::ml

#endif

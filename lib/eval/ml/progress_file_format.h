#ifndef ZUK_EVAL_ML_PROGRESS_FILE_FORMAT_H
#define ZUK_EVAL_ML_PROGRESS_FILE_FORMAT_H

#include "eval/ml/integer_file_reader.h"

#include <array>
#include <cstdint>

namespace zuk::eval::ml {

// The progress file holds fifteen tables of full 32-bit integers back to back, the last of them
// the single progress maximum; as with the weight file, their order is the whole format. The
// loader and the writers share this one list.
struct ProgressFileTable {
  int order;  // 1..15, the table's place in the file
  const char* name;
  int entries;
  int offset;  // index in the file of its first integer
};

// The file's name in the home directory's "data" directory.
inline constexpr const char PROGRESS_FILE_NAME[] = "test-progress.txt";

inline constexpr int PROGRESS_FILE_TABLE_COUNT = 15;
inline constexpr int PROGRESS_FILE_INTEGERS = 26275;
// The most bytes the file can take (integerFileMaxBytes: 32 a number), 840,800; a larger file is
// refused before it is read.
inline constexpr std::uint64_t PROGRESS_FILE_MAX_BYTES = integerFileMaxBytes(PROGRESS_FILE_INTEGERS);
// The progress maximum is the last integer of the file.
inline constexpr int MAX_PROGRESS_OFFSET = PROGRESS_FILE_INTEGERS - 1;

using ProgressFileTables = std::array<ProgressFileTable, PROGRESS_FILE_TABLE_COUNT>;

// The fifteen tables in file order (element i is table i + 1).
const ProgressFileTables& progressFileTables();
const ProgressFileTable& progressFileTable(int order);

}  // namespace zuk::eval::ml

#endif

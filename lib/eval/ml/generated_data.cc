/*
 * Produces the three learned-data files from a mode and its options, without any training. Each
 * generated function maps a place in a file to its value, so the writers for the weight, progress
 * and pair formats can ask for entries in any order. generateLearnedData passes these functions to
 * the writers and installs the results only after all three files have been written.
 */
#include "eval/ml/generated_data.h"

#include "core/ptype.h"
#include "core/ptype_eval_table.h"
#include "eval/ml/learned_data_writer.h"
#include "eval/piece_pair_file.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <system_error>
#include <vector>

namespace zuk::eval::ml {
namespace {

namespace fs = std::filesystem;

constexpr struct {
  GeneratedDataMode mode;
  const char* name;
} MODE_NAMES[] = {
    {GeneratedDataMode::Zero, "zero"},
    {GeneratedDataMode::Material, "material"},
    {GeneratedDataMode::Random, "random"},
    {GeneratedDataMode::Index, "index"},
};

// Keys of the three random streams, so that the files do not repeat each other's numbers.
constexpr std::uint64_t WEIGHT_STREAM = 1;
constexpr std::uint64_t PROGRESS_STREAM = 2;
constexpr std::uint64_t PAIR_STREAM = 3;

// Scrambles all 64 bits so that neighbouring inputs give unrelated outputs. randomValue nests it
// to combine the seed, the stream and the place.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// A value in -range..range that depends only on the seed, the stream and the place, so that
// every file comes out the same whatever order it is written in.
int randomValue(const GeneratedDataOptions& options, std::uint64_t stream, std::uint64_t place, int range) {
  const std::uint64_t r = mix(mix(options.seed ^ mix(stream)) ^ place);
  // The remainder spreads over 2 x range + 1 values: with a range of 100, the values 0..200 become
  // -100..100. A range of 0 always gives 0.
  return static_cast<int>(r % static_cast<std::uint64_t>(2 * range + 1)) - range;
}

// The table whose order equals the table count is the last one.
bool isMaxProgress(const ProgressFileTable& table) { return table.order == PROGRESS_FILE_TABLE_COUNT; }

}  // namespace

std::optional<GeneratedDataMode> generatedDataModeFromName(std::string_view name) {
  for (const auto& entry : MODE_NAMES)
    if (name == entry.name) return entry.mode;
  return std::nullopt;
}

const char* generatedDataModeName(GeneratedDataMode mode) {
  for (const auto& entry : MODE_NAMES)
    if (entry.mode == mode) return entry.name;
  return "?";
}

int generatedWeight(const GeneratedDataOptions& options, const WeightBlock& block, int index) {
  switch (options.mode) {
    case GeneratedDataMode::Zero: return 0;
    case GeneratedDataMode::Material: {
      // The piece values are the first block, by Ptype; the loader sets the king's itself.
      if (block.position != 1 || index == KING) return 0;
      return PtypeEvalTable::value(static_cast<Ptype>(index));
    }
    case GeneratedDataMode::Random:
      return randomValue(options, WEIGHT_STREAM, static_cast<std::uint64_t>(block.offset + index), options.randomRange);
    // Block 3, index 245 gives 345.
    case GeneratedDataMode::Index: return 100 * block.position + index % 100;
  }
  return 0;
}

int generatedProgressValue(const GeneratedDataOptions& options, const ProgressFileTable& table, int index) {
  // The maximum is written in every mode, zero included.
  if (isMaxProgress(table)) return options.maxProgress;
  switch (options.mode) {
    case GeneratedDataMode::Zero:
    case GeneratedDataMode::Material: return 0;
    case GeneratedDataMode::Random:
      return randomValue(options, PROGRESS_STREAM, static_cast<std::uint64_t>(table.offset + index),
                         options.randomRange);
    // Table 2, entry 17 gives 200017.
    case GeneratedDataMode::Index: return 100000 * table.order + index;
  }
  return 0;
}

std::int8_t generatedPiecePairByte(const GeneratedDataOptions& options, int square1, int kind1, int square2,
                                   int kind2) {
  switch (options.mode) {
    case GeneratedDataMode::Zero:
    case GeneratedDataMode::Material: return 0;
    case GeneratedDataMode::Random: {
      // Keyed by the unordered pair, so the matrix is symmetric.
      const std::uint64_t a = static_cast<std::uint64_t>(piecePairFileIndex(square1, kind1));
      const std::uint64_t b = static_cast<std::uint64_t>(piecePairFileIndex(square2, kind2));
      const std::uint64_t place = std::min(a, b) * PIECE_PAIR_DIMENSION + std::max(a, b);
      // The range is capped at 127 so that the value fits in a signed byte.
      return static_cast<std::int8_t>(randomValue(options, PAIR_STREAM, place, std::min(options.randomRange, 127)));
    }
    // This formula is symmetric in the two pieces too, and it stays below 120 for non-negative
    // arguments.
    case GeneratedDataMode::Index: return static_cast<std::int8_t>((7 * (square1 + square2) + kind1 + kind2) % 120);
  }
  return 0;
}

void generateLearnedData(const std::string& home, const GeneratedDataOptions& options) {
  const fs::path directory = fs::path(home) / "data";
  std::error_code error;
  fs::create_directories(directory, error);
  // The second test also catches a path that exists but is not a directory.
  if (error || !fs::is_directory(directory))
    throw GeneratedDataError("cannot create the directory " + directory.string() +
                             (error ? ": " + error.message() : std::string()));

  struct Output {
    fs::path target;
    std::function<void(std::ostream&)> write;
  };
  const std::vector<Output> outputs = {
      {directory / WEIGHT_FILE_NAME,
       [&](std::ostream& os) {
         writeWeightFile(os, [&](const WeightBlock& b, int i) { return generatedWeight(options, b, i); });
       }},
      {directory / PROGRESS_FILE_NAME,
       [&](std::ostream& os) {
         writeProgressFile(os,
                           [&](const ProgressFileTable& t, int i) { return generatedProgressValue(options, t, i); });
       }},
      {directory / eval::PIECE_PAIR_FILE_NAME,
       [&](std::ostream& os) {
         eval::writePiecePairFile(
             os, [&](int s1, int k1, int s2, int k2) { return generatedPiecePairByte(options, s1, k1, s2, k2); });
       }},
  };

  std::vector<fs::path> temporaries;
  auto fail = [&](const std::string& message) {
    for (const fs::path& temporary : temporaries) fs::remove(temporary, error);
    throw GeneratedDataError(message);
  };
  for (const Output& output : outputs) {
    fs::path temporary = output.target;
    temporary += ".partial";
    temporaries.push_back(temporary);
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    // If the file cannot be opened, nothing is written and the stream stays failed, so the check
    // below reports it. close also marks the stream failed when the last data cannot be flushed.
    if (file) output.write(file);
    file.close();
    // fail removes every temporary file made so far, this one included, and then throws.
    if (!file) fail("cannot write " + output.target.string());
  }
  for (std::size_t i = 0; i < outputs.size(); ++i) {
    fs::rename(temporaries[i], outputs[i].target, error);
    if (error) {
      // The first i temporaries were already renamed and no longer exist, so they are taken off
      // the list before fail removes the rest. The targets replaced so far keep their new
      // contents, and the message is built before fail reuses error.
      temporaries.erase(temporaries.begin(), temporaries.begin() + static_cast<std::ptrdiff_t>(i));
      fail("cannot write " + outputs[i].target.string() + ": " + error.message());
    }
  }
}

}  // namespace zuk::eval::ml

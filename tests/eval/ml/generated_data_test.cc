// The files our generator writes, read back with a reader of the test's own (whitespace-separated
// decimal integers, raw bytes), so that a fault shared by the library's writer and loader cannot
// hide here. The expected offsets and counts are the format's, written out by hand.
#include "eval/ml/generated_data.h"
#include "eval/ml/progress_file_format.h"
#include "eval/ml/weight_file_format.h"
#include "eval/piece_pair_file.h"

#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using test::TemporaryDirectory;

// These totals are written out by hand; the pair file holds 2624 × 2624 bytes.
constexpr int WEIGHT_INTEGERS = 4227872;
constexpr int PROGRESS_INTEGERS = 26275;
constexpr std::size_t PAIR_BYTES = 6885376;

// strtol skips leading whitespace. Reading stops silently at the first text that is not a number,
// so a stray token shortens the vector and shows up as a size mismatch.
std::vector<long> readIntegers(const std::string& path) {
  const std::string text = test::readFile(path);
  std::vector<long> values;
  const char* p = text.c_str();
  for (;;) {
    char* end = nullptr;
    const long v = std::strtol(p, &end, 10);
    if (end == p) break;
    values.push_back(v);
    p = end;
  }
  return values;
}

struct GeneratedFiles {
  std::vector<long> weights;
  std::vector<long> progress;
  std::string pairs;
};

GeneratedFiles generate(const GeneratedDataOptions& options) {
  TemporaryDirectory home;
  // The temporary directory is removed on return, so all three files are read into memory first.
  generateLearnedData(home.path(), options);
  return {readIntegers(home.file("data/test-eval.txt")), readIntegers(home.file("data/test-progress.txt")),
          test::readFile(home.file("data/sibling-attack.pair"))};
}

GeneratedDataOptions withMode(GeneratedDataMode mode, std::uint64_t seed = 1) {
  GeneratedDataOptions options;
  options.mode = mode;
  options.seed = seed;
  return options;
}

std::int8_t pairByte(const std::string& pairs, int s1, int k1, int s2, int k2) {
  // Byte (a, b) sits at a × 2624 + b, where a = s1 × 32 + k1 and b = s2 × 32 + k2.
  return static_cast<std::int8_t>(pairs[static_cast<std::size_t>((s1 * 32 + k1) * 2624 + s2 * 32 + k2)]);
}

TEST(LearnedDataFormat, BlocksAddUpToTheFileAndSitWhereTheFormatPutsThem) {
  const WeightFileBlocks& blocks = weightFileBlocks();
  int total = 0;
  for (const WeightBlock& block : blocks) {
    // Blocks must be contiguous and in order: each offset equals the running total of the integers
    // before it.
    EXPECT_EQ(block.offset, total) << block.name;
    total += block.integers;
  }
  EXPECT_EQ(total, WEIGHT_INTEGERS);

  struct Case {
    int position;
    int offset;
    int integers;
  } const cases[] = {
      {1, 0, 16},           {3, 13312, 2176},        {5, 35072, 1488375}, {6, 1523447, 40},
      {31, 1548705, 40},    {56, 1573963, 40},       {81, 1599221, 4284}, {84, 1612073, 132},
      {85, 1612205, 18720}, {114, 2166620, 1123632}, {169, 4227776, 96},
  };
  // Each case checks a neighbour or a pass repeat. For example, offset 1523447 of position 6 is
  // 35072 + 1488375 from position 5, and positions 6, 31 and 56 are 25258 integers apart.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_EQ(weightFileBlock(c.position).offset, c.offset);
    EXPECT_EQ(weightFileBlock(c.position).integers, c.integers);
  }
  // The three stage passes repeat one list of 25 blocks, lane s in pass s.
  for (int i = 0; i < 25; ++i)
    for (int s = 0; s < 3; ++s) {
      // Pass s starts at position 6 + 25 s, so block i of pass s must carry pass 0's name and
      // stage s.
      const WeightBlock& block = weightFileBlock(6 + 25 * s + i);
      EXPECT_EQ(block.layout, BlockLayout::StageLane);
      EXPECT_EQ(block.stage, s);
      EXPECT_STREQ(block.name, weightFileBlock(6 + i).name);
    }
  EXPECT_EQ(weightFileBlock(85).entries, 3000);
  // 3 × (3000 + 3240) = 18720, the integer count checked above for position 85.
  EXPECT_EQ(weightFileBlock(85).secondEntries, 3240);
}

TEST(LearnedDataFormat, ProgressTablesAddUpToTheFile) {
  int total = 0;
  for (const ProgressFileTable& table : progressFileTables()) {
    EXPECT_EQ(table.offset, total) << table.name;
    total += table.entries;
  }
  EXPECT_EQ(total, PROGRESS_INTEGERS);
  EXPECT_EQ(progressFileTable(12).offset, 6240);
  EXPECT_EQ(progressFileTable(12).entries, 5625);
  EXPECT_EQ(progressFileTable(14).offset, 21990);
  // Table 15 starts one integer before the end, so it holds only the final integer.
  EXPECT_EQ(progressFileTable(15).offset, 26274);
}

TEST(GeneratedData, DefaultFilesHoldThePieceValuesAndNothingElse) {
  const GeneratedFiles files = generate(GeneratedDataOptions{});
  ASSERT_EQ(files.weights.size(), static_cast<std::size_t>(WEIGHT_INTEGERS));
  ASSERT_EQ(files.progress.size(), static_cast<std::size_t>(PROGRESS_INTEGERS));
  ASSERT_EQ(files.pairs.size(), PAIR_BYTES);

  // By Ptype: empty, edge, the four promoted minors, promoted bishop and rook, the king (left to
  // the loader), gold, pawn, lance, knight, silver, bishop, rook.
  const long pieceValues[16] = {0, 0, 768, 768, 768, 768, 1472, 1664, 0, 768, 128, 512, 512, 704, 1024, 1216};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(files.weights[i], pieceValues[i]) << i;
  std::size_t nonZero = 0;
  // Everything after the sixteen piece values must be zero.
  for (std::size_t i = 16; i < files.weights.size(); ++i) nonZero += files.weights[i] != 0;
  EXPECT_EQ(nonZero, 0u);

  for (int i = 0; i + 1 < PROGRESS_INTEGERS; ++i) ASSERT_EQ(files.progress[i], 0) << i;
  // The last progress integer is the progress maximum, 32 when the caller sets none.
  EXPECT_EQ(files.progress.back(), 32);
  EXPECT_EQ(files.pairs, std::string(PAIR_BYTES, '\0'));
}

TEST(GeneratedData, ZeroModeIsAllZeroButTheProgressMaximum) {
  const GeneratedFiles files = generate(withMode(GeneratedDataMode::Zero));
  ASSERT_EQ(files.weights.size(), static_cast<std::size_t>(WEIGHT_INTEGERS));
  for (long v : files.weights) ASSERT_EQ(v, 0);
  for (int i = 0; i + 1 < PROGRESS_INTEGERS; ++i) ASSERT_EQ(files.progress[i], 0);
  EXPECT_EQ(files.progress.back(), 32);
  EXPECT_EQ(files.pairs, std::string(PAIR_BYTES, '\0'));
}

TEST(GeneratedData, IndexModeTellsEachValueWhereItStands) {
  const GeneratedFiles files = generate(withMode(GeneratedDataMode::Index));
  ASSERT_EQ(files.weights.size(), static_cast<std::size_t>(WEIGHT_INTEGERS));
  ASSERT_EQ(files.progress.size(), static_cast<std::size_t>(PROGRESS_INTEGERS));

  // In Index mode, integer i of the block at position n holds 100 n + i % 100. For example, 13312
  // + 2175 in block 3 gives 300 + 75 = 375, and the final integer of block 169 gives 16995.
  EXPECT_EQ(files.weights[0], 100);
  EXPECT_EQ(files.weights[15], 115);
  EXPECT_EQ(files.weights[16], 200);
  EXPECT_EQ(files.weights[13312], 300);
  EXPECT_EQ(files.weights[13312 + 2175], 375);
  EXPECT_EQ(files.weights[35072 + 1488374], 574);
  EXPECT_EQ(files.weights[1523447], 600);
  EXPECT_EQ(files.weights[1548705], 3100);
  EXPECT_EQ(files.weights[4227776], 16900);
  EXPECT_EQ(files.weights.back(), 16995);
  // The largest coded value must still fit into int16.
  for (long v : files.weights) ASSERT_TRUE(v >= -32768 && v <= 32767) << v;

  // Progress tables are coded as 100000 × table + i. Table 14's integer 4283 reads 1404283.
  EXPECT_EQ(files.progress[0], 100000);
  EXPECT_EQ(files.progress[6240], 1200000);
  EXPECT_EQ(files.progress[21990 + 4283], 1404283);
  EXPECT_EQ(files.progress.back(), 32);

  struct PairCase {
    int s1, k1, s2, k2, value;
  } const pairs[] = {
      {0, 0, 0, 0, 0}, {0, 5, 0, 3, 8}, {1, 2, 3, 4, 34}, {81, 31, 81, 31, (7 * 162 + 62) % 120}, {40, 17, 0, 16, 73},
  };
  for (const PairCase& c : pairs) {
    EXPECT_EQ(pairByte(files.pairs, c.s1, c.k1, c.s2, c.k2), c.value);
    // Both argument orders are read, so each case also checks that the pair table is symmetric.
    EXPECT_EQ(pairByte(files.pairs, c.s2, c.k2, c.s1, c.k1), c.value);
  }
}

TEST(GeneratedData, RandomModeIsReproducibleInRangeAndSymmetric) {
  const GeneratedFiles first = generate(withMode(GeneratedDataMode::Random, 7));
  const GeneratedFiles again = generate(withMode(GeneratedDataMode::Random, 7));
  const GeneratedFiles other = generate(withMode(GeneratedDataMode::Random, 8));
  // The same seed must reproduce all three files exactly, and a different seed must change each of
  // them.
  EXPECT_TRUE(first.weights == again.weights);
  EXPECT_TRUE(first.progress == again.progress);
  EXPECT_TRUE(first.pairs == again.pairs);
  EXPECT_FALSE(first.weights == other.weights);
  EXPECT_FALSE(first.progress == other.progress);
  EXPECT_FALSE(first.pairs == other.pairs);

  ASSERT_EQ(first.weights.size(), static_cast<std::size_t>(WEIGHT_INTEGERS));
  long low = 0, high = 0;
  for (long v : first.weights) low = std::min(low, v), high = std::max(high, v);
  // The extremes must be exactly ±100, so with millions of draws both ends of the range are
  // reached.
  EXPECT_EQ(low, -100);
  EXPECT_EQ(high, 100);
  for (int i = 0; i + 1 < PROGRESS_INTEGERS; ++i) ASSERT_TRUE(std::labs(first.progress[i]) <= 100);
  EXPECT_EQ(first.progress.back(), 32);

  ASSERT_EQ(first.pairs.size(), PAIR_BYTES);
  // Only the lower triangle is compared against its mirror, which covers every pair once.
  for (int a = 0; a < 2624; ++a)
    for (int b = 0; b < a; ++b)
      ASSERT_EQ(first.pairs[static_cast<std::size_t>(a) * 2624 + b],
                first.pairs[static_cast<std::size_t>(b) * 2624 + a])
          << a << " " << b;
  for (char byte : first.pairs) ASSERT_TRUE(std::abs(static_cast<std::int8_t>(byte)) <= 100);
}

TEST(GeneratedData, TheProgressMaximumIsTheCallersChoiceInEveryMode) {
  for (GeneratedDataMode mode : {GeneratedDataMode::Zero, GeneratedDataMode::Index, GeneratedDataMode::Random}) {
    GeneratedDataOptions options = withMode(mode);
    // The maximum is set here in every mode, so it must override Zero mode's default.
    options.maxProgress = 1000;
    TemporaryDirectory home;
    generateLearnedData(home.path(), options);
    EXPECT_EQ(readIntegers(home.file("data/test-progress.txt")).back(), 1000) << generatedDataModeName(mode);
  }
}

std::vector<std::string> namesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(GeneratedData, AFileThatCannotBeWrittenIsNamedAndNothingPartialStays) {
  struct Case {
    const char* what;
    std::function<void(const TemporaryDirectory&)> prepare;
    const char* named;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      // The device is full while the progress file is written: the weight file was complete,
      // but none of the three may appear.
      {"full device",
       [](const TemporaryDirectory& home) {
         std::filesystem::create_directories(home.file("data"));
         // Any write to the progress file's temporary name goes to a device that is always full,
         // so writing fails after the weight file is done.
         std::filesystem::create_symlink("/dev/full", home.file("data/test-progress.txt.partial"));
       },
       "test-progress.txt",
       {}},
      // A directory stands where the pair file goes: what was renamed before is complete, and no
      // temporary file stays behind.
      {"name taken by a directory",
       [](const TemporaryDirectory& home) {
         // A non-empty directory at the pair file's name keeps the generator from putting a file
         // there.
         std::filesystem::create_directories(home.file("data/sibling-attack.pair/occupied"));
       },
       "sibling-attack.pair",
       {"sibling-attack.pair", "test-eval.txt", "test-progress.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TemporaryDirectory home;
    c.prepare(home);
    try {
      generateLearnedData(home.path(), GeneratedDataOptions{});
      ADD_FAILURE() << "no error";
    } catch (const GeneratedDataError& error) {
      // The error text must contain the full path of the file that failed.
      EXPECT_NE(std::string(error.what()).find(home.file(std::string("data/") + c.named)), std::string::npos)
          << error.what();
    }
    // The directory listing is sorted, so `left` lists names in sorted order. An empty `left`
    // means even the finished weight file was withdrawn.
    EXPECT_EQ(namesIn(home.file("data")), c.left);
  }
}

TEST(GeneratedData, AHomeThatIsAFileIsRefused) {
  TemporaryDirectory directory;
  test::writeFile(directory.file("home"), "not a directory");
  EXPECT_THROW(generateLearnedData(directory.file("home"), GeneratedDataOptions{}), GeneratedDataError);
  // The refusal must leave the existing file's content untouched.
  EXPECT_EQ(test::readFile(directory.file("home")), "not a directory");
}

}  // namespace
}  // namespace zuk::eval::ml

// The weight-file loader: its reading rules, its flag and where each block goes.
#include "eval/ml/generated_data.h"
#include "eval/ml/king25_effect_tables.h"
#include "eval/ml/king_piece_pair.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/ml/piece_eval.h"
#include "eval/ml/piece_pair.h"
#include "eval/ml/weight_file_reader.h"

#include "core/library_config.h"
#include "eval/ml/learned_data_fixture.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <utility>
#include <vector>

namespace zuk::eval::ml {
namespace {

using test::LearnedDataTest;
using test::StderrCapture;
using test::TemporaryDirectory;

// Number of integers in a complete weight file. Every test builds its file from this many zeros
// and then edits it. The failure line quotes the same count.
constexpr long INTEGERS = 4227872;
constexpr char FAILURE_LINE[] = "Failed to load OpenMidEndingEval data 4227872\n";

// Reads what PieceEval holds for the piece of player p and type t, so a test can see which weights
// reached the piece table after a load.
int pieceValue(Player p, Ptype t) { return PieceEval::value(newPtypeO(p, t)); }

using WeightLoaderTest = LearnedDataTest;

// Each case starts from a file of INTEGERS zeros and makes one edit. It loads the result and
// checks both the return value and the weightsLoaded flag. A failure must print exactly two lines:
// FAILURE_LINE, then a line naming the file and containing secondLine.
TEST_F(WeightLoaderTest, ReadsByTheFileRules) {
  struct Case {
    const char* what;
    std::function<void(std::string&)> edit;
    bool loads;
    const char* secondLine;  // a part of the line after the failure line
  };
  // The edits that load with changed text keep the count at INTEGERS. The mix replaces the first
  // six characters, three "0\n", with three integers spaced differently. The extremes case inserts
  // three integers in front and erases the last six characters, three "0\n".
  const Case cases[] = {
      {"exact length without a final line end", [](std::string& f) { f.pop_back(); }, true, ""},
      {"one integer short", [](std::string& f) { f.resize(f.size() - 2); }, false, "ends after 4227871 integers"},
      {"trailing text", [](std::string& f) { f += "not read 12 x\n"; }, false,
       "more than the 4227872 integers expected"},
      {"a number more", [](std::string& f) { f += "0\n"; }, false, "more than the 4227872 integers expected"},
      {"the content twice", [](std::string& f) { f += f; }, false, "more than the 4227872 integers expected"},
      {"trailing whitespace", [](std::string& f) { f += "\n \t\r\n"; }, true, ""},
      {"2^31", [](std::string& f) { test::replaceInteger(f, 70000, "2147483648"); }, false,
       "integer 70000 (counting from 0) is outside the 32-bit range"},
      {"a word", [](std::string& f) { test::replaceInteger(f, 5, "x"); }, false,
       "integer 5 (counting from 0) is not a number"},
      {"a sign alone", [](std::string& f) { test::replaceInteger(f, 9, "- "); }, false, "integer 9 (counting"},
      {"blanks, tabs and CR-LF in any mix", [](std::string& f) { f.replace(0, 6, " 0\t0\r\n0\n"); }, true, ""},
      {"signs and the 16-bit extremes", [](std::string& f) { f.insert(0, "+0 -32768 32767 "), f.erase(f.size() - 6); },
       true, ""},
      // The tables hold 16 bits: a larger value would silently become another one.
      {"70000", [](std::string& f) { test::replaceInteger(f, 0, "70000"); }, false,
       "integer 0 (counting from 0) is outside -32768..32767"},
      {"32768", [](std::string& f) { test::replaceInteger(f, 4227871, "32768"); }, false,
       "integer 4227871 (counting from 0) is outside -32768..32767"},
      {"-32769", [](std::string& f) { test::replaceInteger(f, 3, "-32769"); }, false,
       "integer 3 (counting from 0) is outside -32768..32767"},
  };
  // Built once and copied for each case, so each case edits a fresh file.
  const std::string zeros = test::zeroWeightText(INTEGERS);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A successful load is final, so without this reset a case after a success would return true
    // without reading its file.
    resetLearnedData();
    TemporaryDirectory directory;
    std::string file = zeros;
    c.edit(file);
    test::writeFile(directory.file("eval.txt"), file);
    // Captured only around the load, so the checks see nothing but the loader's messages.
    StderrCapture errors;
    EXPECT_EQ(OpenMidEndingEval::load(directory.file("eval.txt")), c.loads);
    EXPECT_EQ(OpenMidEndingEval::weightsLoaded(), c.loads);
    if (c.loads) {
      EXPECT_EQ(errors.text(), "");
    } else {
      const std::vector<std::string> lines = test::splitLines(errors.text());
      // ASSERT rather than EXPECT, so lines[1] is never read when fewer than two lines came out.
      ASSERT_EQ(lines.size(), 2u) << errors.text();
      EXPECT_EQ(lines[0] + "\n", FAILURE_LINE);
      EXPECT_NE(lines[1].find(directory.file("eval.txt")), std::string::npos) << lines[1];
      EXPECT_NE(lines[1].find(c.secondLine), std::string::npos) << lines[1];
    }
  }
}

// A directory at the path fails with the failure line and the path, followed by "not a regular
// file", and prints nothing more.
TEST_F(WeightLoaderTest, ADirectoryIsRefusedByName) {
  TemporaryDirectory directory;
  const std::string folder = directory.file("eval.txt");
  std::filesystem::create_directory(folder);
  StderrCapture errors;
  EXPECT_FALSE(OpenMidEndingEval::load(folder));
  EXPECT_EQ(errors.text(), std::string(FAILURE_LINE) + folder + ": not a regular file\n");
}

// A failure is not remembered: each attempt reads the file again and prints its own two lines.
// After one success, later loads return true without opening any file.
TEST_F(WeightLoaderTest, ASuccessIsFinalAndAFailureIsReadAgain) {
  TemporaryDirectory directory;
  const std::string path = directory.file("eval.txt");
  std::string file = test::zeroWeightText(INTEGERS);
  // Integer 10 holds the pawn's piece value, as the check after the full load shows.
  test::replaceInteger(file, 10, "7");
  // Cut to 2000 characters, far short of INTEGERS, so both loads fail.
  test::writeFile(path, file.substr(0, 2000));
  {
    StderrCapture errors;
    EXPECT_FALSE(OpenMidEndingEval::load(path));
    EXPECT_FALSE(OpenMidEndingEval::load(path));
    EXPECT_EQ(test::splitLines(errors.text()).size(), 4u) << "each failed attempt reports";
  }
  test::writeFile(path, file);
  {
    StderrCapture errors;
    EXPECT_TRUE(OpenMidEndingEval::load(path));
    EXPECT_EQ(pieceValue(BLACK, PAWN), 7);
    // With the file gone, a true result from the next load shows it was not read again.
    std::filesystem::remove(path);
    EXPECT_TRUE(OpenMidEndingEval::load(path)) << "the file is not read again";
    EXPECT_TRUE(OpenMidEndingEval::load("/no/such/file"));
    EXPECT_EQ(errors.text(), "");
  }
}

// A failed load still leaves every table set up, filled with zeros: the earlier index-coded values
// are gone but the tables keep their sizes.
TEST_F(WeightLoaderTest, AMissingFileStillRunsEverySetUpWithZeros) {
  TemporaryDirectory directory;
  GeneratedDataOptions index;
  index.mode = GeneratedDataMode::Index;
  generateLearnedData(directory.path(), index);
  ASSERT_TRUE(OpenMidEndingEval::load(directory.file("data/test-eval.txt")));
  // 110 = 100 × block 1 + integer 10, the pawn's slot in index-coded data.
  EXPECT_EQ(pieceValue(BLACK, PAWN), 110);

  resetLearnedData();
  StderrCapture errors;
  EXPECT_FALSE(OpenMidEndingEval::load(directory.file("data/missing.txt")));
  EXPECT_EQ(errors.text(), std::string(FAILURE_LINE) + directory.file("data/missing.txt") +
                               ": the file cannot be read (No such file or directory)\n");
  // Nothing of the earlier load is left but the king's value, which is not learned.
  EXPECT_EQ(pieceValue(BLACK, PAWN), 0);
  EXPECT_EQ(pieceValue(BLACK, KING), 12800);
  EXPECT_EQ(pieceValue(WHITE, KING), -12800);
  EXPECT_EQ(King25EffectTables::attack[5], 0);
  EXPECT_EQ(King25EffectTables::defenseY[5], MultiInt());
  // After the failed load the pair weights still have all 13296 entries, so the set-up ran rather
  // than leaving them empty.
  EXPECT_EQ(OpenMidEndingEval::piecePairWeights().dimension(), 13296u);
  EXPECT_EQ(OpenMidEndingEval::piecePairWeights()[5], 0);
}

TEST_F(WeightLoaderTest, SetUpReadsTheHomesDataDirectory) {
  TemporaryDirectory home;
  generateLearnedData(home.path(), GeneratedDataOptions{});
  // The value is copied into a string before setenv, which may invalidate the pointer getenv
  // returned.
  const char* saved = std::getenv("VELMORA_HOME");
  const std::string savedValue = saved ? saved : "";
  ::setenv("VELMORA_HOME", home.path().c_str(), 1);
  // Reset after setting the variable and again after restoring it, so the configuration follows
  // whichever environment is current.
  LibraryConfig::resetForTesting();
  EXPECT_TRUE(OpenMidEndingEval::setUp());
  EXPECT_TRUE(NewProgress::setUp());
  EXPECT_TRUE(OpenMidEndingEval::initialized());
  EXPECT_EQ(pieceValue(BLACK, ROOK), 1216);
  EXPECT_EQ(NewProgress::maxProgress(), 32);
  if (saved)
    ::setenv("VELMORA_HOME", savedValue.c_str(), 1);
  else
    ::unsetenv("VELMORA_HOME");
  LibraryConfig::resetForTesting();
}

// The flag needs both the weights and the progress file. Each step loads one real file and one
// missing one, and the flag stays clear. The second step leaves the weights loaded, so loading the
// progress file afterwards completes the pair and sets the flag.
TEST_F(WeightLoaderTest, TheSearchesFlagNeedsBothFiles) {
  TemporaryDirectory home;
  generateLearnedData(home.path(), GeneratedDataOptions{});
  // Keeps the missing-file messages out of the test output.
  StderrCapture errors;
  struct Step {
    const char* weights;
    const char* progress;
    bool initialized;
  } const steps[] = {
      {"data/none.txt", "data/test-progress.txt", false},
      {"data/test-eval.txt", "data/none.txt", false},
  };
  for (const Step& step : steps) {
    resetLearnedData();
    // Results are ignored here: only the flag is checked.
    OpenMidEndingEval::load(home.file(step.weights));
    NewProgress::load(home.file(step.progress));
    EXPECT_EQ(OpenMidEndingEval::initialized(), step.initialized);
  }
  EXPECT_TRUE(NewProgress::load(home.file("data/test-progress.txt")));
  EXPECT_TRUE(OpenMidEndingEval::initialized());
}

// Scores are half the progress maximum times sums of piece values: a maximum whose half times
// the material of all pieces leaves the 32-bit range would turn the sign of large leads, so the
// searches' flag stays clear. Only the rook is worth anything here (1000, its promoted form
// 600): the material of all pieces is 2 x 1000, and 2147483647 / 2000 = 1073741.8.
TEST_F(WeightLoaderTest, TheSearchesFlagNeedsAProgressMaximumThatFitsThePieceValues) {
  TemporaryDirectory directory;
  std::string weights = test::zeroWeightText(INTEGERS);
  test::replaceInteger(weights, 15, "1000");  // ROOK
  test::replaceInteger(weights, 7, "-600");   // PROOK
  test::writeFile(directory.file("eval.txt"), weights);
  std::string zeros;
  for (int i = 0; i < NewProgress::FILE_INTEGERS - 1; ++i) zeros += "0\n";
  // With material 2000, a maximum of 2147483 halves to 1073741, and 1073741 × 2000 = 2147482000
  // fits in 32 bits. For 2147484, 1073742 × 2000 = 2147484000, which exceeds 2147483647.
  const std::pair<const char*, bool> rows[] = {
      {"32", true}, {"2147483", true}, {"2147484", false}, {"2147483647", false}};
  for (const auto& [maximum, fits] : rows) {
    SCOPED_TRACE(maximum);
    resetLearnedData();
    // Every integer but the last is zero, and the last is the maximum under test.
    test::writeFile(directory.file("progress.txt"), zeros + maximum + "\n");
    ASSERT_TRUE(OpenMidEndingEval::load(directory.file("eval.txt")));
    ASSERT_TRUE(NewProgress::load(directory.file("progress.txt")));
    // Both files loaded, yet the flag follows scaleFits alone.
    EXPECT_EQ(OpenMidEndingEval::scaleFits(), fits);
    EXPECT_EQ(OpenMidEndingEval::initialized(), fits);
  }
}

// Index-coded data: integer i of block b is 100 b + i mod 100.
class IndexCodedWeights : public LearnedDataTest {
 protected:
  void SetUp() override {
    LearnedDataTest::SetUp();
    GeneratedDataOptions index;
    index.mode = GeneratedDataMode::Index;
    generateLearnedData(home_.path(), index);
  }
  std::string path() const { return home_.file("data/test-eval.txt"); }

  TemporaryDirectory home_;
};

// readWeightFile calls the receiver once per block with the block's description and its weights.
// Each block must arrive complete, with position p holding 100 p + i mod 100 at integer i. The 169
// blocks must come in position order 1 to 169.
TEST_F(IndexCodedWeights, EachBlockReachesItsReceiverWholeAndInOrder) {
  std::vector<std::pair<int, int>> seen;  // position, stage
  bool whole = true;
  const std::string failure = readWeightFile(path(), [&](const WeightBlock& block, const Weights& weights) {
    seen.emplace_back(block.position, block.stage);
    // The weights passed must have exactly as many entries as the block declares.
    if (weights.dimension() != static_cast<std::size_t>(block.integers)) whole = false;
    for (std::size_t i = 0; i < weights.dimension(); ++i)
      if (weights[i] != 100 * block.position + static_cast<int>(i % 100)) whole = false;
  });
  // An empty string means the file was read without failure.
  EXPECT_EQ(failure, "");
  EXPECT_TRUE(whole);
  ASSERT_EQ(seen.size(), 169u);
  for (int i = 0; i < 169; ++i) EXPECT_EQ(seen[i].first, i + 1);
  // The per-stage blocks: three passes of 25 with s = 0, 1, 2, then the king table's three.
  for (int i = 5; i < 80; ++i) EXPECT_EQ(seen[i].second, (i - 5) / 25) << i + 1;
  // Positions 81 to 83 carry stages 0, 1 and 2.
  for (int i = 80; i < 83; ++i) EXPECT_EQ(seen[i].second, i - 80) << i + 1;
}

TEST_F(IndexCodedWeights, TheLoaderFillsItsOwnTablesAndThePieceValues) {
  ASSERT_TRUE(OpenMidEndingEval::load(path()));
  for (int t = PTYPE_MIN; t <= PTYPE_MAX; ++t) {
    // Piece values come from block 1, indexed by type, so a type t gets 100 + t. The king keeps
    // its fixed 12800.
    const int expected = t == KING ? 12800 : 100 + t;
    EXPECT_EQ(pieceValue(BLACK, static_cast<Ptype>(t)), expected) << t;
    EXPECT_EQ(pieceValue(WHITE, static_cast<Ptype>(t)), -expected) << t;
  }
  const Weights& pairs = OpenMidEndingEval::piecePairWeights();
  ASSERT_EQ(pairs.dimension(), 13296u);
  // The set-up clears weight 0 and the opposite-owner numbers of pairs of equal types.
  std::set<std::size_t> cleared = {0};
  for (int t = PPAWN; t <= ROOK; ++t)
    for (int d = 0; d < PiecePair::RELATIONS; ++d) cleared.insert(std::abs(PiecePair::plainIndex(d, 16 + t, t)));
  for (std::size_t i = 0; i < pairs.dimension(); ++i)
    ASSERT_EQ(pairs[i], cleared.count(i) != 0 ? 0 : 200 + static_cast<int>(i % 100)) << i;
  // The king-piece pairs take the upper triangle of each block: 1 x 315 + 2 = 317.
  EXPECT_EQ(KingPiecePair::entry(0, 1, 2), 517);
  // Swapping the two pieces reads the same entry.
  EXPECT_EQ(KingPiecePair::entry(0, 2, 1), 517);

  for (int i = 0; i < King25EffectTables::SIZE; ++i) {
    // Attack comes from block 3; attackY below comes from block 4.
    ASSERT_EQ(King25EffectTables::attack[i], 300 + i % 100) << i;
    // Block 16 of the passes: positions 21, 46 and 71.
    ASSERT_EQ(King25EffectTables::defense[i], MultiInt(2100 + i % 100, 4600 + i % 100, 7100 + i % 100)) << i;
  }
  for (int i = 0; i < King25EffectTables::Y_SIZE; ++i) {
    ASSERT_EQ(King25EffectTables::attackY[i], 400 + i % 100) << i;
    // DefenseY comes from positions 22, 47 and 72, the block after defense in each pass.
    ASSERT_EQ(King25EffectTables::defenseY[i], MultiInt(2200 + i % 100, 4700 + i % 100, 7200 + i % 100)) << i;
  }
}

}  // namespace
}  // namespace zuk::eval::ml

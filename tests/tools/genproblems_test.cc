// The benchmark problem generator as a program: the files the benchmark names, each a position
// with a legal recorded move, disproof problems that need the effort their folder promises, the
// same bytes from every run, and its refusals.
#include "checkmate/dfpn.h"
#include "record/csa_record.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/mate_reference.h"
#include "support/temporary_directory.h"
#include "tools/tool_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zuk::test {
namespace {

// Pads with leading zeros to three digits, so 7 becomes "007" and 49 "049"; snprintf truncates
// anything past seven characters to fit the eight-byte buffer.
std::string threeDigits(int number) {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", number);
  return text;
}

// The files the benchmark reads, relative to the data directory.
std::set<std::string> benchmarkFileNames() {
  // The set holds 49 + 29 + 5 = 83 names; the tidepool names are zero-padded, while the disproof
  // names use the plain number, as in "23.csa".
  std::set<std::string> names;
  for (int number = 1; number <= 49; ++number)
    names.insert("problems/tidepool_problems/bad_move/" + threeDigits(number) + ".csa");
  for (int number = 1; number <= 29; ++number)
    names.insert("problems/tidepool_problems/good_move/" + threeDigits(number) + ".csa");
  for (const int number : {1, 5, 7, 9, 23})
    names.insert("checkmate-problems/disproof-20k-200k/" + std::to_string(number) + ".csa");
  return names;
}

// Only regular files are collected, and each path is made relative to the directory, so the result
// compares directly with benchmarkFileNames and empty directories are ignored.
std::set<std::string> filesUnder(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory))
    if (entry.is_regular_file()) names.insert(std::filesystem::relative(entry.path(), directory).string());
  return names;
}

// One generator run shared by the tests that only read its files.
class GeneratedProblems : public ::testing::Test {
 protected:
  // The generator runs once for the whole suite, and the directory is held in the static member
  // until TearDownTestSuite resets it, so every TEST_F here reads the files of that one run.
  static void SetUpTestSuite() {
    directory_ = std::make_unique<TemporaryDirectory>();
    const ToolRun run = runTool(GENPROBLEMS_PATH, *directory_, "'" + directory_->file("home") + "'");
    ASSERT_EQ(run.status, 0) << run.errors;
    ASSERT_EQ(run.errors, "");
  }
  static void TearDownTestSuite() { directory_.reset(); }

  static std::string data() { return directory_->file("home/data"); }

 private:
  static std::unique_ptr<TemporaryDirectory> directory_;
};

std::unique_ptr<TemporaryDirectory> GeneratedProblems::directory_;

TEST_F(GeneratedProblems, WritesExactlyTheFilesTheBenchmarkReads) {
  EXPECT_EQ(filesUnder(data()), benchmarkFileNames());
}

TEST_F(GeneratedProblems, EveryProblemIsOursAndReadsIntoAValidPositionWithALegalRecordedMove) {
  for (const std::string& name : benchmarkFileNames()) {
    SCOPED_TRACE(name);
    const std::string path = data() + "/" + name;
    // rfind with position 0 tests only whether the first line begins with the marker text.
    EXPECT_EQ(splitLines(readFile(path)).front().rfind("' dravik's own benchmark problem", 0), 0u);
    const record::csa::CsaFile file(path);
    const state::NumEffectState position = file.initialState();
    ASSERT_TRUE(position.isConsistent(false));
    // The side that has just moved must not be left in check, or the position could not have
    // arisen in play.
    EXPECT_FALSE(isKingAttacked(position, alt(position.turn())));
    const std::vector<Move> moves = file.record().moves();
    ASSERT_EQ(moves.size(), 1u);
    // The single recorded move must appear among the legal moves that the brute-force reference
    // generates independently of the engine's own move generator.
    const std::vector<Move> legal = referenceLegalMoves(position);
    EXPECT_NE(std::find(legal.begin(), legal.end(), moves.front()), legal.end()) << moves.front();
  }
}

TEST_F(GeneratedProblems, DisproofProblemsHaveChecksAndNeedTwentyToTwoHundredThousandNodes) {
  checkmate::Dfpn dfpn;
  for (const int number : {1, 5, 7, 9, 23}) {
    SCOPED_TRACE(number);
    const record::csa::CsaFile file(data() + "/checkmate-problems/disproof-20k-200k/" + std::to_string(number) +
                                    ".csa");
    const state::NumEffectState position = file.initialState();
    // Each disproof problem has the side to move out of check, with at least one checking move
    // available, and no mate within 3 by the reference search.
    EXPECT_FALSE(isKingAttacked(position, position.turn()));
    EXPECT_FALSE(referenceChecks(position).empty());
    EXPECT_FALSE(referenceMatesWithin(position, 3));

    // A fresh table is made for each problem and detached again after the search, because it is
    // destroyed at the end of the iteration while dfpn lives on.
    checkmate::DfpnTable table(position.turn());
    dfpn.setTable(&table);
    Move best;
    const checkmate::ProofDisproof answer =
        dfpn.hasCheckmateMove(position, hash::HashKey::fromState(position), checkmate::PathEncoding(position.turn()),
                              200000, best, MOVE_INVALID);
    dfpn.setTable(nullptr);
    // A disproof that comes only from a loop does not count.
    EXPECT_TRUE(answer.isDisproven() && !answer.isLoop()) << answer.proof() << " " << answer.disproof();
    EXPECT_GE(dfpn.nodeCount(), 20000u);
    EXPECT_LE(dfpn.nodeCount(), 200000u);
  }
}

// A second run into a fresh directory must reproduce every benchmark file byte for byte, so the
// generator's output cannot depend on time or on the directory path.
TEST_F(GeneratedProblems, ASecondRunWritesTheSameBytes) {
  TemporaryDirectory other;
  const ToolRun run = runTool(GENPROBLEMS_PATH, other, "'" + other.file("home") + "'");
  ASSERT_EQ(run.status, 0) << run.errors;
  for (const std::string& name : benchmarkFileNames()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readFile(other.file("home/data/" + name)), readFile(data() + "/" + name));
  }
}

// The scan that made the candidate list finds the game of a disproof problem again.
TEST_F(GeneratedProblems, TheScanFindsTheGameOfADisproofProblem) {
  // The comment is taken from the file's second line, and sscanf must fill both the ply count and
  // the seed.
  const std::string comment = splitLines(readFile(data() + "/checkmate-problems/disproof-20k-200k/1.csa"))[1];
  unsigned seed = 0;
  int plies = 0;
  ASSERT_EQ(
      std::sscanf(comment.c_str(), "' disproof 1: the position after %d moves of seeded random game %u", &plies, &seed),
      2)
      << comment;
  TemporaryDirectory directory;
  const std::string seedText = std::to_string(seed);
  // Giving the same seed as the first and the last makes the scan cover just that game; for seed
  // 42 and 80 plies the output must contain "{42, 80},".
  const ToolRun run = runTool(GENPROBLEMS_PATH, directory,
                              "--scan " + seedText + " " + seedText + " >'" + directory.file("stdout.txt") + "'");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(readFile(directory.file("stdout.txt")).find("{" + seedText + ", " + std::to_string(plies) + "},"),
            std::string::npos);
}

// Usage mistakes end with status 2 and the home that lies under a file ends with 1.
TEST(Genproblems, RefusesBadArgumentsAndUnwritableHomes) {
  expectRefusals(GENPROBLEMS_PATH, "usage: genproblems",
                 {
                     {"", 2, "genproblems: no home directory given", true},
                     {"HOME HOME", 2, "genproblems: more than one argument given", true},
                     {"--verbose", 2, "genproblems: unknown option '--verbose'", true},
                     {"--scan 1", 2, "genproblems: --scan needs the first and the last seed", true},
                     {"--scan 1 x", 2, "genproblems: the seeds must be non-negative integers", true},
                     {"HOME/file", 1, "genproblems: cannot create the directory HOME/file/data/", false},
                 });
}

}  // namespace
}  // namespace zuk::test

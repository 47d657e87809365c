// The data generator as a program: its refusals and its exit status.
#include "support/temporary_directory.h"
#include "tools/tool_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zuk::test {
namespace {

// The unexplained size of the pair file and the exact TakeBack text pin the output of mode zero
// with seed 3, so changing the generator's output in that mode breaks this test.
TEST(Gendata, WritesTheThreeFilesIntoTheHomesDataDirectory) {
  TemporaryDirectory directory;
  const std::string home = directory.file("home");
  const ToolRun run = runTool(GENDATA_PATH, directory, "--mode zero --seed 3 '" + home + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(std::filesystem::file_size(home + "/data/sibling-attack.pair"), 6885376u);
  // Only the first two characters are compared, so whatever follows the leading "0" line may
  // change freely.
  EXPECT_EQ(readFile(home + "/data/test-progress.txt").substr(0, 2), "0\n");
  EXPECT_TRUE(fileExists(home + "/data/test-eval.txt"));
  // The move-rating data: 61 weight files and the statistics, the same in every mode.
  EXPECT_EQ(readFile(home + "/data/rating/TakeBack.txt"), "1\n1\n");
  EXPECT_EQ(splitLines(readFile(home + "/data/rating/statistics.txt")).size(), 61u);
}

// Argument errors end with status 2 and the home that lies under a file ends with 1; the last
// field is true in every status-2 row and false only in that one.
TEST(Gendata, RefusesBadArgumentsAndUnwritableHomesLeavingNoFile) {
  expectRefusals(GENDATA_PATH, "usage: gendata",
                 {
                     {"--mode bogus HOME", 2, "gendata: unknown mode 'bogus'", true},
                     {"--mode", 2, "gendata: --mode needs a value", true},
                     {"--seed -3 HOME", 2, "gendata: the seed must be a non-negative integer, not '-3'", true},
                     {"--seed 12x HOME", 2, "not '12x'", true},
                     {"--seed 99999999999999999999999 HOME", 2, "the seed must be", true},
                     {"--verbose HOME", 2, "gendata: unknown option '--verbose'", true},
                     {"", 2, "gendata: no home directory given", true},
                     {"HOME HOME", 2, "more than one home directory", true},
                     {"HOME/file", 1, "gendata: cannot create the directory HOME/file/data", false},
                 });
}

}  // namespace
}  // namespace zuk::test

// The data generator as a program: its refusals and its exit status.
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace zuk::test {
namespace {

struct GendataRun {
  int status;
  std::string errors;
};

// Runs the generator with the arguments (a shell word list) and collects its standard error.
GendataRun runGendata(const TemporaryDirectory& directory, const std::string& arguments) {
  const std::string errorFile = directory.file("stderr.txt");
  const std::string command = std::string("'") + GENDATA_PATH + "' " + arguments + " 2>'" + errorFile + "'";
  const int raw = std::system(command.c_str());
  const int status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return {status, readFile(errorFile)};
}

TEST(Gendata, WritesTheThreeFilesIntoTheHomesDataDirectory) {
  TemporaryDirectory directory;
  const std::string home = directory.file("home");
  const GendataRun run = runGendata(directory, "--mode zero --seed 3 '" + home + "'");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
  EXPECT_EQ(std::filesystem::file_size(home + "/data/sibling-attack.pair"), 6885376u);
  EXPECT_EQ(readFile(home + "/data/test-progress.txt").substr(0, 2), "0\n");
  EXPECT_TRUE(fileExists(home + "/data/test-eval.txt"));
  // The move-rating data: 61 weight files and the statistics, the same in every mode.
  EXPECT_EQ(readFile(home + "/data/rating/TakeBack.txt"), "1\n1\n");
  EXPECT_EQ(splitLines(readFile(home + "/data/rating/statistics.txt")).size(), 61u);
}

TEST(Gendata, RefusesBadArgumentsAndUnwritableHomesLeavingNoFile) {
  struct Case {
    const char* arguments;  // HOME stands for the test's home directory
    int status;
    const char* message;
    bool usage;
  } const cases[] = {
      {"--mode bogus HOME", 2, "gendata: unknown mode 'bogus'", true},
      {"--mode", 2, "gendata: --mode needs a value", true},
      {"--seed -3 HOME", 2, "gendata: the seed must be a non-negative integer, not '-3'", true},
      {"--seed 12x HOME", 2, "not '12x'", true},
      {"--seed 99999999999999999999999 HOME", 2, "the seed must be", true},
      {"--verbose HOME", 2, "gendata: unknown option '--verbose'", true},
      {"", 2, "gendata: no home directory given", true},
      {"HOME HOME", 2, "more than one home directory", true},
      {"HOME/file", 1, "gendata: cannot create the directory HOME/file/data", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    TemporaryDirectory directory;
    const std::string home = directory.file("home");
    std::filesystem::create_directories(home);
    writeFile(home + "/file", "in the way");
    std::string arguments = c.arguments;
    for (std::size_t at; (at = arguments.find("HOME")) != std::string::npos;) arguments.replace(at, 4, home);
    std::string message = c.message;
    for (std::size_t at; (at = message.find("HOME")) != std::string::npos;) message.replace(at, 4, home);

    const GendataRun run = runGendata(directory, arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("usage: gendata") != std::string::npos, c.usage) << run.errors;
    EXPECT_FALSE(fileExists(home + "/data"));
    EXPECT_EQ(readFile(home + "/file"), "in the way");
  }
}

}  // namespace
}  // namespace zuk::test

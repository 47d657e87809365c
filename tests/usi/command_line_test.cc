// The engine's command line: which mode each combination of options selects, and what it prints.

#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

const char* const OptionsDescription[] = {
    "Options:",
    "  --benchmark                   test search performance",
    "  --benchmark-more arg (=0)     number of problems for benchmark",
    "  --benchmark-seconds arg (=30) seconds for benchmark",
    "  --read-from-file arg          input for debug",
    "  -h [ --help ]                 produce help message",
    "  --version                     show version info",
};

bool containsLine(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

struct HelpCase {
  std::vector<std::string> arguments;
};

class HelpTest : public ::testing::TestWithParam<HelpCase> {};

// Help wins over every other mode, and neither it nor the version reads the input.
TEST_P(HelpTest, PrintsTheOptionsAndNothingElse) {
  EngineWorld world(enginePath());
  const EngineRun run = world.run("usi\n", GetParam().arguments);
  ASSERT_EQ(run.status, 0);
  for (const char* line : OptionsDescription) EXPECT_TRUE(containsLine(run.lines, line)) << line;
  EXPECT_FALSE(containsLine(run.lines, "usiok"));
  EXPECT_EQ(run.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Combinations, HelpTest,
                         ::testing::Values(HelpCase{{"--help"}}, HelpCase{{"-h"}}, HelpCase{{"--help", "--version"}},
                                           HelpCase{{"--benchmark", "-h"}},
                                           HelpCase{{"--read-from-file", "commands.txt", "--help"}}));

TEST(CommandLineTest, VersionPrintsTheRevisionAnEmptyLineAndACopyright) {
  EngineWorld world(enginePath());
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--version", "--benchmark"}}) {
    const EngineRun run = world.run("usi\n", arguments);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.lines.size(), 3u);
    EXPECT_EQ(run.lines[0], "dravik r2251");
    EXPECT_EQ(run.lines[1], "");
    EXPECT_EQ(run.lines[2].rfind("Copyright", 0), 0u) << run.lines[2];
  }
}

struct ErrorCase {
  std::vector<std::string> arguments;
  std::string message;
};

class CommandLineErrorTest : public ::testing::TestWithParam<ErrorCase> {};

// A bad command line runs no mode: three parts on standard error and a failure status.
TEST_P(CommandLineErrorTest, ReportsAndFails) {
  EngineWorld world(enginePath());
  const EngineRun run = world.run("usi\n", GetParam().arguments);
  ASSERT_TRUE(run.status.has_value());
  EXPECT_NE(*run.status, 0);
  EXPECT_TRUE(run.lines.empty());
  const std::vector<std::string> errors = splitLines(run.errors);
  ASSERT_GE(errors.size(), 3u);
  EXPECT_EQ(errors[0], "error in parsing options");
  EXPECT_NE(errors[1].find(GetParam().message), std::string::npos) << errors[1];
  EXPECT_EQ(errors[2], "Options:");
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandLineErrorTest,
                         ::testing::Values(ErrorCase{{"--no-such-option"}, "no-such-option"},
                                           ErrorCase{{"--benchmark-more", "many"}, "benchmark-more"},
                                           ErrorCase{{"--benchmark-more", "1", "--benchmark-more", "2"},
                                                     "benchmark-more"},
                                           ErrorCase{{"--benchmark-seconds"}, "benchmark-seconds"}));

struct ModeCase {
  std::vector<std::string> arguments;
  bool plays;  // USI mode; otherwise the benchmark, which is not available yet
};

class ModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeTest, SelectsTheBenchmarkOrTheProtocol) {
  EngineWorld world(enginePath());
  const EngineRun run = world.run("usi\nquit\n", GetParam().arguments);
  ASSERT_TRUE(run.status.has_value());
  if (GetParam().plays) {
    EXPECT_EQ(*run.status, 0);
    EXPECT_EQ(run.lines, handshakeLines());
  } else {
    EXPECT_NE(*run.status, 0);
    EXPECT_TRUE(run.lines.empty());
    EXPECT_NE(run.errors.find("benchmark"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeTest,
                         ::testing::Values(ModeCase{{}, true}, ModeCase{{"--profile"}, true},
                                           ModeCase{{"--benchmark-more", "0"}, true},
                                           ModeCase{{"--benchmark-seconds", "5"}, true},
                                           ModeCase{{"--read-from-file", ""}, true}, ModeCase{{"--benchmark"}, false},
                                           ModeCase{{"--benchmark-more", "5"}, false},
                                           ModeCase{{"--benchmark-more", "-3"}, false},
                                           ModeCase{{"--benchmark", "--read-from-file", "commands.txt"}, false}));

}  // namespace
}  // namespace zuk::test

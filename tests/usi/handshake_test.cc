// The handshake, the options with their file, and the commands that answer on the loop itself.

#include "usi/engine_fixture.h"

#include "core/library_config.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zuk::test {
namespace {

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first line gets the handshake whatever it says, and is not dispatched.
TEST(HandshakeTest, AnswersTheFirstLineWhateverItSays) {
  EngineWorld world;
  for (const std::string first : {"usi", "isready", "", "quit", "position startpos"}) {
    const EngineRun run = world.run(first + "\nisready\n");
    ASSERT_EQ(run.status, 0) << first;
    EXPECT_EQ(run.lines, concat(handshakeLines(), {"readyok"})) << "first line: " << first;
  }
  const EngineRun empty = world.run("");
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.lines, handshakeLines());
}

struct OptionCase {
  std::string command;
  std::string fileAfter;  // empty: no option file written
  std::string errors = "";
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.command; }

// The thread count the engine starts with on this machine, which the option file reports.
std::string startThreadCount() {
  int count = LibraryConfig::threadCount();
  if (LibraryConfig::memoryUseLimit() == LibraryConfig::MemoryLimitSentinel || residentMemoryUse() == 0)
    count = std::min(count, 2);
  return std::to_string(count);
}

class SetOptionTest : public ::testing::TestWithParam<OptionCase> {};

// Each "setoption" leaves the option file holding the six kept options; the options of the
// protocol itself are not kept.
TEST_P(SetOptionTest, RewritesTheOptionFile) {
  EngineWorld world;
  const EngineRun run = world.run("usi\n" + GetParam().command + "\nisready\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, concat(handshakeLines(), {"readyok"}));
  if (GetParam().fileAfter.empty()) {
    EXPECT_FALSE(fileExists(world.optionFile()));
  } else {
    std::string expected = GetParam().fileAfter;
    const std::size_t placeholder = expected.find("Thread start");
    if (placeholder != std::string::npos) expected.replace(placeholder + 7, 5, startThreadCount());
    EXPECT_EQ(readFile(world.optionFile()), expected);
  }
  EXPECT_EQ(run.errors, GetParam().errors);
}

std::string optionFile(const std::string& limitDepth, const std::string& bookDepth, const std::string& multiPV,
                       const std::string& csaFile, const std::string& inputLog, const std::string& threads) {
  return "LimitDepth " + limitDepth + "\nBookDepth " + bookDepth + "\nMultiPVWidth " + multiPV + "\nCSAFile " +
         csaFile + "\nInputLogFile " + inputLog + "\nThread " + threads + "\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetOptionTest,
    ::testing::Values(
        OptionCase{"setoption name LimitDepth value 4", optionFile("4", "30", "0", "", "", "start")},
        // Values are not held to the announced ranges.
        OptionCase{"setoption name LimitDepth value 20", optionFile("20", "30", "0", "", "", "start")},
        OptionCase{"setoption name BookDepth value -5", optionFile("10", "-5", "0", "", "", "start")},
        OptionCase{"setoption name MultiPVWidth value 7", optionFile("10", "30", "7", "", "", "start")},
        OptionCase{"setoption name CSAFile value game.csa", optionFile("10", "30", "0", "game.csa", "", "start")},
        // Only the first word of a value is taken, and "<empty>" means nothing special.
        OptionCase{"setoption name CSAFile value my game.csa", optionFile("10", "30", "0", "my", "", "start")},
        OptionCase{"setoption name CSAFile value <empty>", optionFile("10", "30", "0", "<empty>", "", "start")},
        OptionCase{"setoption name InputLogFile value in.log", optionFile("10", "30", "0", "", "in.log", "start")},
        OptionCase{"setoption name Thread value 1", optionFile("10", "30", "0", "", "", "1")},
        OptionCase{"setoption name Thread value 32", optionFile("10", "30", "0", "", "", "16"),
                   "ncpu 32 > MaxThreads 16\n"},
        // A value that cannot be read keeps the option; the file is written all the same.
        OptionCase{"setoption name LimitDepth value deep", optionFile("10", "30", "0", "", "", "start")},
        OptionCase{"setoption name LimitDepth", optionFile("10", "30", "0", "", "", "start")},
        OptionCase{"setoption name NoSuchOption value 3", optionFile("10", "30", "0", "", "", "start")},
        OptionCase{"setoption name usi_hash value 3", optionFile("10", "30", "0", "", "", "start")},
        OptionCase{"setoption name USI_Hash value 256", ""},
        OptionCase{"setoption name USI_Ponder value true", ""}));

// Between the handshakes of two runs the options survive in the file.
TEST(OptionFileTest, NextRunAnnouncesTheKeptValues) {
  EngineWorld world;
  world.run(
      "usi\nsetoption name LimitDepth value 6\nsetoption name BookDepth value 12\n"
      "setoption name MultiPVWidth value 3\nsetoption name CSAFile value a.csa\n"
      "setoption name InputLogFile value in.log\nquit\n");
  const EngineRun next = world.run("usi\nquit\n");
  EXPECT_EQ(next.lines, handshakeLines(6, 12, 3, "a.csa", "in.log"));
}

struct OptionFileCase {
  std::string content;
  std::vector<std::string> announced;
};

class OptionFileReadTest : public ::testing::TestWithParam<OptionFileCase> {};

TEST_P(OptionFileReadTest, AnnouncesWhatTheFileSays) {
  EngineWorld world;
  writeFile(world.optionFile(), GetParam().content);
  const EngineRun run = world.run("usi\nquit\n");
  EXPECT_EQ(run.lines, GetParam().announced);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OptionFileReadTest,
    ::testing::Values(
        OptionFileCase{"LimitDepth 4\nBookDepth 0\nMultiPVWidth 9\nCSAFile x.csa\nInputLogFile y.log\nThread 4\n",
                       handshakeLines(4, 0, 9, "x.csa", "y.log")},
        // The last of two lines wins; out-of-range values are announced as they are.
        OptionFileCase{"LimitDepth 5\nLimitDepth 99\n", handshakeLines(99)},
        // A name without a value, an unknown name and a bad number change nothing.
        OptionFileCase{"CSAFile \nInputLogFile\nFoo 3\nBookDepth many\n\n", handshakeLines()},
        OptionFileCase{"  MultiPVWidth 2 trailing words\n", handshakeLines(10, 30, 2)}));

struct DispatchCase {
  std::string line;
  std::vector<std::string> answer;  // what comes before the "readyok" of a following "isready"
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

// Commands are told by the start of the line, case-sensitively; "isready" must be the whole line.
TEST_P(DispatchTest, AnswersByTheStartOfTheLine) {
  EngineWorld world;
  const EngineRun run = world.run("usi\n" + GetParam().line + "\nisready\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, concat(concat(handshakeLines(), GetParam().answer), {"readyok"}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTest,
    ::testing::Values(DispatchCase{"isready", {"readyok"}}, DispatchCase{"isready\r", {"readyok"}},
                      DispatchCase{"isready ", {}}, DispatchCase{"ISREADY", {}}, DispatchCase{" isready", {}},
                      DispatchCase{"", {}}, DispatchCase{"usinewgame", {}}, DispatchCase{"gameover win", {}},
                      DispatchCase{"ponderhit", {}}, DispatchCase{"hello engine", {}},
                      DispatchCase{"stop", {}}, DispatchCase{"stopxyz", {}},
                      DispatchCase{"position startpos moves 7g7f", {}},
                      DispatchCase{"go mate 3000", {"checkmate notimplemented"}},
                      DispatchCase{"go mateinfinite", {"checkmate notimplemented"}},
                      DispatchCase{"go mate", {"checkmate notimplemented"}}));

// A line that begins with "quit" ends the loop: later lines are not read.
TEST(DispatchTest, QuitByPrefixEndsTheLoop) {
  EngineWorld world;
  for (const std::string quit : {"quit", "quitnow", "quit\r"}) {
    const EngineRun run = world.run("usi\n" + quit + "\nisready\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, handshakeLines()) << quit;
  }
}

// Every input line, the first one included, is copied to the log named when the handshake
// ends; a log named later takes effect at the next start only.
TEST(InputLogTest, CopiesEveryLineFromTheHandshakeOn) {
  EngineWorld world;
  const std::string log = world.file("input.log");
  writeFile(world.optionFile(), "InputLogFile " + log + "\n");
  writeFile(log, "old content\n");
  const std::string input = "usi\nisready\nsetoption name InputLogFile value " + world.file("other.log") +
                            "\nhello\nquit\n";
  world.run(input);
  EXPECT_EQ(readFile(log), input);
  EXPECT_FALSE(fileExists(world.file("other.log")));
}

}  // namespace
}  // namespace zuk::test

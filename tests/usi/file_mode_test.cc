// Commands read from a file ("--read-from-file"): they come faster than any search, so the
// commands that depend on the last answer wait for it.

#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <cstdint>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> joinedLines(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string repeatedText(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

std::vector<std::string> bestmoves(const std::vector<std::string>& lines) {
  std::vector<std::string> found;
  for (const std::string& line : lines)
    if (line.rfind("bestmove ", 0) == 0) found.push_back(line.substr(9));
  return found;
}

// Each "position" and "go" waits for the answer to the previous "go": every search answers,
// none is replaced by the next one.
TEST(FileModeTest, EverySearchAnswersBeforeTheNextCommand) {
  EngineWorld world;
  const std::string commands = world.file("commands.txt");
  writeFile(commands,
            "usi\nisready\nposition startpos\ngo\nposition startpos\ngo\n"
            "position startpos moves 7g7f\ngo btime 5000\ngo mate 1000\nquit\n");
  const EngineRun run = world.run("", {"--read-from-file", commands});
  ASSERT_EQ(run.status, 0);
  const std::vector<std::string> answers = bestmoves(run.lines);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), answers[0]));
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), answers[1]));
  EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos moves 7g7f"), answers[2]));
  // WHITE to move after 7g7f has no check: one step, then the answer.
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[run.lines.size() - 2].rfind("info time ", 0), 0u);
  EXPECT_EQ(run.lines.back(), "checkmate nomate");
}

// "isready" and "stop" do not wait for the search: a file can stop an unlimited search.
TEST(FileModeTest, StopDoesNotWaitForTheSearch) {
  EngineWorld world;
  const std::string commands = world.file("commands.txt");
  writeFile(commands, "usi\nposition startpos\ngo infinite\nisready\nstop\nposition startpos\ngo\nquit\n");
  const EngineRun run = world.run("", {"--read-from-file", commands});
  ASSERT_EQ(run.status, 0);
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "readyok"), run.lines.end());
  EXPECT_EQ(bestmoves(run.lines).size(), 2u);
}

// A file holds a search's "stop" only where it is written, if anywhere: a command that waits for
// the last answer stops a search that waits for "stop" or "ponderhit" first, as a GUI's "stop"
// would, so that the file ends with one answer for each "go" and "go mate", in order. The last
// row is the engine program's own search, which ends its depth early and then waits for "stop".
TEST(FileModeTest, ACommandThatWaitsStopsASearchThatWaitsForTheGui) {
  const struct {
    std::string program;
    std::string commands;
    std::vector<std::string> answers;  // "bestmove" stands for any "bestmove" line
  } cases[] = {
      {standInEnginePath(), "position startpos\ngo infinite\nposition startpos\ngo\n", {"bestmove", "bestmove"}},
      {standInEnginePath(),
       "position startpos moves 7g7f\ngo ponder btime 0 wtime 0 byoyomi 1000\nposition startpos moves 7g7f 3c3d\n"
       "go btime 0 wtime 0 byoyomi 1000\n",
       {"bestmove", "bestmove"}},
      {standInEnginePath(), "position startpos\ngo infinite\ngameover win\n", {"bestmove"}},
      {standInEnginePath(), "position startpos\ngo infinite\ngo mate 1000\n", {"bestmove", "checkmate nomate"}},
      {standInEnginePath(),
       "position sfen 4k4/9/9/9/9/9/9/9/4K4 b RB 1\ngo mate infinite\nposition startpos\ngo\n",
       {"checkmate timeout", "bestmove"}},
      {enginePath(),
       "setoption name LimitDepth value 4\nisready\nposition startpos\ngo infinite\nposition startpos\n"
       "go btime 0 wtime 0 byoyomi 300\n",
       {"bestmove", "bestmove"}},
  };
  for (const auto& c : cases) {
    EngineWorld world(c.program);
    const std::string commands = world.file("commands.txt");
    writeFile(commands, "usi\n" + c.commands + "quit\n");
    // The run's bound (a starved machine's) is far beyond the moment each answer is due.
    const EngineRun run = world.run("", {"--read-from-file", commands});
    EXPECT_EQ(run.status, 0) << c.commands;
    std::vector<std::string> answers;
    for (const std::string& line : run.lines) {
      if (line.rfind("bestmove ", 0) == 0) answers.push_back("bestmove");
      if (line.rfind("checkmate", 0) == 0) answers.push_back(line);
    }
    EXPECT_EQ(answers, c.answers) << c.commands;
  }
}

// A file's "quit" right behind a timed "go", and the end of the file alike, let that search run to
// its answer: the engine program's answer comes after its search's lines, not as a move picked
// before any search.
TEST(FileModeTest, QuitAndTheEndOfTheFileLetATimedSearchAnswer) {
  EngineWorld world(enginePath());
  const std::string commands = world.file("commands.txt");
  for (const std::string ending : {"quit\n", ""}) {
    writeFile(commands,
              "usi\nsetoption name LimitDepth value 4\nisready\nposition startpos\n"
              "go btime 0 wtime 0 byoyomi 2000\n" +
                  ending);
    const EngineRun run = world.run("", {"--read-from-file", commands});
    ASSERT_EQ(run.status, 0) << ending;
    const auto answer = std::find_if(run.lines.begin(), run.lines.end(),
                                     [](const std::string& line) { return line.rfind("bestmove ", 0) == 0; });
    ASSERT_NE(answer, run.lines.end()) << ending;
    EXPECT_TRUE(std::any_of(run.lines.begin(), answer,
                            [](const std::string& line) { return line.find(" pv ") != std::string::npos; }))
        << ending;
  }
}

// A search that waits for the GUI's word does not hold the file's "quit" up: "quit" ends it,
// and it still answers.
TEST(FileModeTest, QuitEndsASearchThatWaitsForTheGui) {
  EngineWorld world;
  const std::string commands = world.file("commands.txt");
  for (const std::string go : {"go infinite", "go ponder btime 0 wtime 0 byoyomi 1000"}) {
    writeFile(commands, "usi\nposition startpos moves 7g7f\n" + go + "\nquit\n");
    const EngineRun run = world.run("", {"--read-from-file", commands});
    ASSERT_EQ(run.status, 0) << go;
    ASSERT_FALSE(run.lines.empty()) << go;
    EXPECT_EQ(run.lines.back().rfind("bestmove ", 0), 0u) << go << ": " << run.lines.back();
  }
}

// The end of a command file is its "quit": reported, then the last search (a timed one) answers
// and the engine ends, with the GUI's standard input left open and silent.
TEST(FileModeTest, TheEndOfTheFileEndsTheEngine) {
  EngineWorld world;
  const std::string commands = world.file("commands.txt");
  for (const std::string last : {"go", "go btime 0 wtime 0 byoyomi 1000", "go infinite", "isready"}) {
    writeFile(commands, "usi\nposition startpos\n" + last + "\n");
    EngineProcess engine(standInEnginePath(), {"--read-from-file", commands}, world.environment());
    EXPECT_EQ(engine.waitExit(20s), 0) << last;
    EXPECT_NE(engine.errorText().find("end of input\n"), std::string::npos) << last;
    const std::vector<std::string> lines = engine.remainingLines();
    EXPECT_EQ(bestmoves(lines).size(), last == "isready" ? 0u : 1u) << last;
  }
}

// A command line longer than the loop's bound is refused with its start and length, its rest
// skipped unread, and the commands after it are carried out: in a file of commands and from
// standard input alike. A sparse file of 64 MiB without a line end is one such line.
TEST(FileModeTest, ALineLongerThanTheBoundIsRefusedAndSkipped) {
  EngineWorld world;
  const std::string commands = world.file("commands.txt");
  const std::string longLine = "setoption name BookDepth value " + std::string(5u << 20, '7');
  const std::string refusal = "line refused: setoption name BookDepth value " + std::string(49, '7') +
                              "... (5242911 bytes) is longer than the 4194304 bytes a command line may hold";
  writeFile(commands, "usi\n" + longLine + "\nisready\n");
  const EngineRun fromFile = world.run("", {"--read-from-file", commands});
  const EngineRun fromInput = world.run("usi\n" + longLine + "\nisready\n");
  for (const EngineRun* run : {&fromFile, &fromInput}) {
    ASSERT_EQ(run->status, 0);
    EXPECT_EQ(run->lines, joinedLines(handshakeLines(), {"info string " + refusal, "readyok"}));
    EXPECT_NE(run->errors.find(refusal + "\n"), std::string::npos) << run->errors;
  }
  EXPECT_FALSE(fileExists(world.optionFile())) << "the refused line set nothing";

  writeFile(commands, "");
  boost::filesystem::resize_file(commands, std::uintmax_t{64} << 20);
  const EngineRun sparse = world.run("", {"--read-from-file", commands});
  ASSERT_EQ(sparse.status, 0);
  ASSERT_EQ(sparse.lines.size(), 1u);
  EXPECT_EQ(sparse.lines[0], "info string line refused: " + repeatedText("\\x00", 80) +
                                 "... (67108864 bytes) is longer than the 4194304 bytes a command line may hold");
}

// A command file that cannot be opened is reported with the reason and ends the program with
// status 2, instead of an engine waiting silently on nothing; a directory is such a file (it
// opens, but holds no line), and so is a device (its bytes never end), with standard input open
// or at its end.
TEST(FileModeTest, AFileThatCannotBeOpenedIsReportedAndFails) {
  EngineWorld world;
  ASSERT_EQ(::symlink("/dev/zero", world.file("zero.txt").c_str()), 0);
  const std::pair<std::string, std::string> rows[] = {
      {world.file("missing.txt"), ": No such file or directory"},
      {world.directory().path() + "/no/such/dir/c.txt", ": No such file or directory"},
      {world.directory().path(), ": it is a directory"},
      {world.directory().path() + "/", ": it is a directory"},
      {"/dev/zero", ": it is a device"},
      {world.file("zero.txt"), ": it is a device"},
  };
  for (const auto& [name, reason] : rows) {
    const EngineRun run = world.run("", {"--read-from-file", name});
    EXPECT_EQ(run.status, 2) << name;
    EXPECT_EQ(run.errors, "cannot open the command file " + name + reason + "\n");
    EXPECT_TRUE(run.lines.empty());
    // The GUI's standard input left open: the program ends all the same.
    EngineProcess engine(standInEnginePath(), {"--read-from-file", name}, world.environment());
    EXPECT_EQ(engine.waitExit(5s), 2) << name;
  }
}

}  // namespace
}  // namespace zuk::test

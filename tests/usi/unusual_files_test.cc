// The files the engine reads and writes under names its user gives (the option file, the input
// log, the game's record) when what stands there is not what it seems: a FIFO, a link to an
// endless device, a directory, a huge sparse file, a file of the user's, two engines at one log,
// a link swapped in during a game. Each case checks that nothing hangs (every wait is bounded,
// "quit" still ends the engine), that nothing that was there is lost (kept byte for byte, or
// added to), and that the reason is told.
#include "usi/engine_fixture.h"

#include "misc/line_output.h"
#include "support/stderr_capture.h"
#include "usi/csa_game_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <thread>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;
namespace fs = boost::filesystem;

enum class Standing { Missing, Fifo, ZeroDevice, RandomDevice, Directory, Huge, UsersFile };

const std::string UsersContent = "precious line\n";
constexpr std::uintmax_t HugeBytes = std::uintmax_t{3} << 30;

// Puts the file at the path; a huge file is sparse (its size set, no byte written).
void makeStanding(const std::string& path, Standing standing) {
  switch (standing) {
    case Standing::Missing: return;
    case Standing::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; return;
    case Standing::ZeroDevice: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); return;
    case Standing::RandomDevice: ASSERT_EQ(::symlink("/dev/urandom", path.c_str()), 0); return;
    case Standing::Directory: fs::create_directory(path); return;
    case Standing::Huge:
      writeFile(path, "");
      fs::resize_file(path, HugeBytes);
      return;
    case Standing::UsersFile: writeFile(path, UsersContent); return;
  }
}

// What stands at the path, to show it kept: its kind, a link's target, a size, a small file's
// bytes.
std::string standingAt(const std::string& path) {
  const fs::file_status status = fs::symlink_status(path);
  switch (status.type()) {
    case fs::file_not_found: return "nothing";
    case fs::symlink_file: return "a link to " + fs::read_symlink(path).string();
    case fs::fifo_file: return "a FIFO";
    case fs::directory_file: return fs::is_empty(path) ? "an empty directory" : "a directory with files";
    case fs::regular_file:
      return fs::file_size(path) > 4096 ? "a file of " + std::to_string(fs::file_size(path)) + " bytes"
                                        : "a file holding " + readFile(path);
    default: return "something else";
  }
}

std::vector<std::string> concatLines(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::string withPath(std::string text, const std::string& path) {
  const std::size_t at = text.find("PATH");
  if (at != std::string::npos) text.replace(at, 4, path);
  return text;
}

struct OptionFileRow {
  const char* label;
  Standing standing;
  const char* readReason;   // "": read as an option file
  const char* writeReason;  // "": replaced by a "setoption"
};

void PrintTo(const OptionFileRow& row, std::ostream* os) { *os << row.label; }

class OptionFileStandingTest : public ::testing::TestWithParam<OptionFileRow> {};

// The option file is read through the bounded reader: "usi" is answered on the defaults, then
// the reason; a "setoption" leaves such a file as it is and says so; "quit" ends the engine.
TEST_P(OptionFileStandingTest, IsRefusedWithItsReasonAndKept) {
  const OptionFileRow& row = GetParam();
  EngineWorld world;
  const std::string path = world.optionFile();
  // The user's own option file holds a value of its own.
  if (row.standing == Standing::UsersFile)
    writeFile(path, "LimitDepth 6\n");
  else
    makeStanding(path, row.standing);
  const std::string before = standingAt(path);
  auto engine = world.start();
  engine->send("usi");
  const std::optional<std::string> usiok = engine->waitFor([](const std::string& line) { return line == "usiok"; });
  ASSERT_TRUE(usiok) << "no answer to usi:\n" << engine->errorText();
  const std::vector<std::string> announced = engine->skipped();
  const bool refused = std::string(row.readReason) != "";
  EXPECT_EQ(concatLines(announced, {"usiok"}), refused ? handshakeLines() : handshakeLines(6));
  const std::string readNotice =
      "option file " + path + " not read (" + row.readReason + "): the engine starts on its defaults";
  if (refused) {
    EXPECT_EQ(engine->nextLine(), "info string " + readNotice);
  }

  engine->send("setoption name LimitDepth value 5");
  engine->send("isready");
  const std::string writeNotice =
      "cannot write the option file " + path + " (" + row.writeReason + "): the change holds for this run only";
  const std::optional<std::string> ready = engine->waitForPrefix("readyok");
  ASSERT_TRUE(ready) << engine->errorText();
  if (std::string(row.writeReason) != "") {
    EXPECT_EQ(engine->skipped(), std::vector<std::string>{"info string " + writeNotice});
    EXPECT_EQ(standingAt(path), before);
  } else {
    EXPECT_EQ(engine->skipped(), std::vector<std::string>{});
    EXPECT_EQ(readFile(path).rfind("LimitDepth 5\n", 0), 0u) << readFile(path);
  }
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
  const std::string errors = engine->errorText();
  EXPECT_EQ(errors.find(readNotice) != std::string::npos, refused) << errors;
  EXPECT_EQ(errors.find(writeNotice) != std::string::npos, std::string(row.writeReason) != "") << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OptionFileStandingTest,
    ::testing::Values(OptionFileRow{"a FIFO", Standing::Fifo, "it is a FIFO, not a regular file",
                                    "it is a FIFO, not a regular file"},
                      OptionFileRow{"a link to /dev/zero", Standing::ZeroDevice, "it is a device, not a regular file",
                                    "it is a device, not a regular file"},
                      OptionFileRow{"a link to /dev/urandom", Standing::RandomDevice,
                                    "it is a device, not a regular file", "it is a device, not a regular file"},
                      OptionFileRow{"a directory", Standing::Directory, "it is a directory, not a regular file",
                                    "it is a directory, not a regular file"},
                      OptionFileRow{"3 GiB", Standing::Huge,
                                    "the file holds 3221225472 bytes, more than the 65536 its format can hold",
                                    "it holds 3221225472 bytes, more than any option file"},
                      OptionFileRow{"the user's own", Standing::UsersFile, "", ""}),
    [](const ::testing::TestParamInfo<OptionFileRow>& row) { return "row" + std::to_string(row.index); });

// A home that cannot take the file (its directory missing): the change is told to the GUI too.
TEST(OptionFileStandingTest, AFailedWriteIsToldToTheGui) {
  EngineWorld world;
  const std::string home = world.file("no/such/home");
  const EngineRun run = runEngine(standInEnginePath(), {}, "usi\nsetoption name BookDepth value 7\nusi\nquit\n",
                                  {{"USERPROFILE", home}, {"ZUK_HOME", world.file("home")}});
  ASSERT_EQ(run.status, 0);
  const std::string notice = "cannot write the option file " + home +
                             "/dravik.conf (No such file or directory): the change holds for this run only";
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "info string " + notice), 1) << run.errors;
  EXPECT_NE(run.errors.find(notice), std::string::npos) << run.errors;
  // The value holds for the run all the same.
  EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "option name BookDepth type spin default 7 min 0 max 100"),
            run.lines.end());
}

struct TemporaryRow {
  const char* label;
  std::function<void(const std::string& path)> make;
  const char* holder;  // what the notice says stands there
};

void PrintTo(const TemporaryRow& row, std::ostream* os) { *os << row.label; }

class OptionFileTemporaryTest : public ::testing::TestWithParam<TemporaryRow> {};

// The option file is written under "dravik.conf.tmp<pid>" first, a name made there and then:
// whatever stands at it is another's. A FIFO is never opened (an opening to write waits for a
// reader for good, and neither "isready" nor "quit" would be answered), a file is not emptied
// or removed, a link is not followed; each is told and the change holds for the run.
TEST_P(OptionFileTemporaryTest, WhatStandsAtItIsToldAndNeverWaitedOn) {
  const TemporaryRow& row = GetParam();
  EngineWorld world;
  const std::string path = world.optionFile();
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake()) << engine->errorText();
  const std::string temporary = path + ".tmp" + std::to_string(engine->pid());
  row.make(temporary);
  const std::string before = standingAt(temporary);

  engine->send("setoption name LimitDepth value 5");
  engine->send("isready");
  const std::optional<std::string> ready = engine->waitForPrefix("readyok");
  ASSERT_TRUE(ready) << "isready not answered:\n" << engine->errorText();
  const std::string notice = "cannot write the option file " + path + " (its temporary name " + temporary +
                             " is taken by " + row.holder + "): the change holds for this run only";
  EXPECT_EQ(engine->skipped(), std::vector<std::string>{"info string " + notice});
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0) << "quit not carried out";
  EXPECT_NE(engine->errorText().find(notice), std::string::npos) << engine->errorText();
  EXPECT_EQ(standingAt(temporary), before);
  EXPECT_EQ(standingAt(path), "nothing");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OptionFileTemporaryTest,
    ::testing::Values(
        TemporaryRow{"a FIFO", [](const std::string& p) { makeStanding(p, Standing::Fifo); }, "a FIFO"},
        TemporaryRow{"a file of a run that ended mid-write",
                     [](const std::string& p) { makeStanding(p, Standing::UsersFile); }, "a file"},
        TemporaryRow{"a directory", [](const std::string& p) { makeStanding(p, Standing::Directory); }, "a directory"},
        TemporaryRow{"a link to /dev/zero", [](const std::string& p) { makeStanding(p, Standing::ZeroDevice); },
                     "a link"},
        TemporaryRow{"a link that leads nowhere",
                     [](const std::string& p) { ASSERT_EQ(::symlink("nowhere", p.c_str()), 0); }, "a link"}),
    [](const ::testing::TestParamInfo<TemporaryRow>& row) { return "row" + std::to_string(row.index); });

struct InputLogRow {
  const char* label;
  Standing standing;
  const char* kind;  // what the refusal names; "": taken
};

void PrintTo(const InputLogRow& row, std::ostream* os) { *os << row.label; }

class InputLogStandingTest : public ::testing::TestWithParam<InputLogRow> {};

// Named by the option file: a file that is not regular is passed over with the reason (the
// engine never opens it, so never waits on it); a regular one keeps what it held and gets the
// run's lines after it.
TEST_P(InputLogStandingTest, FromTheOptionFile) {
  const InputLogRow& row = GetParam();
  EngineWorld world;
  const std::string log = world.file("input.log");
  makeStanding(log, row.standing);
  const std::string before = standingAt(log);
  writeFile(world.optionFile(), "InputLogFile " + log + "\n");
  const std::string input = "usi\nisready\nhello\nquit\n";
  const EngineRun run = world.run(input);
  ASSERT_TRUE(run.status) << "the engine hangs:\n" << run.errors;
  EXPECT_EQ(*run.status, 0);
  const bool refused = std::string(row.kind) != "";
  const std::string notice =
      "option file: InputLogFile " + log + " ignored: the value names " + row.kind + ", not a regular file";
  const std::vector<std::string> expected =
      concatLines(concatLines(handshakeLines(),
                              refused ? std::vector<std::string>{"info string " + notice} : std::vector<std::string>{}),
                  {"readyok", "info string unknown command hello: ignored"});
  const std::vector<std::string> shown(run.lines.begin(), run.lines.end());
  if (refused) {
    EXPECT_EQ(shown, expected);
    EXPECT_NE(run.errors.find(notice), std::string::npos) << run.errors;
    EXPECT_EQ(standingAt(log), before);
  } else {
    EXPECT_EQ(shown, concatLines(handshakeLines(10, 30, 0, "<empty>", log), {"readyok",
                                                                             "info string unknown command hello: "
                                                                             "ignored"}));
    EXPECT_EQ(readFile(log), (row.standing == Standing::UsersFile ? UsersContent : "") + input);
  }
}

// Named by "setoption": refused with the reason, and the option file does not keep it.
TEST_P(InputLogStandingTest, FromSetoption) {
  const InputLogRow& row = GetParam();
  EngineWorld world;
  const std::string log = world.file("input.log");
  makeStanding(log, row.standing);
  const std::string before = standingAt(log);
  const EngineRun run = world.run("usi\nsetoption name InputLogFile value " + log + "\nquit\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(standingAt(log), before);
  if (std::string(row.kind) != "") {
    EXPECT_EQ(run.lines, concatLines(handshakeLines(), {"info string option InputLogFile refused: \"" + log +
                                                        "\" names " + row.kind + ", not a regular file"}));
    EXPECT_FALSE(fileExists(world.optionFile()));
  } else {
    EXPECT_EQ(run.lines, handshakeLines());
    EXPECT_NE(readFile(world.optionFile()).find("InputLogFile " + log + "\n"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, InputLogStandingTest,
                         ::testing::Values(InputLogRow{"a FIFO", Standing::Fifo, "a FIFO"},
                                           InputLogRow{"a link to /dev/zero", Standing::ZeroDevice, "a device"},
                                           InputLogRow{"a directory", Standing::Directory, "a directory"},
                                           InputLogRow{"the user's file", Standing::UsersFile, ""},
                                           InputLogRow{"no file yet", Standing::Missing, ""}),
                         [](const ::testing::TestParamInfo<InputLogRow>& row) {
                           return "row" + std::to_string(row.index);
                         });

// Two engines that share one home, so one input log, both at work at once: the log keeps what
// it held and every line of each engine, whole and once.
TEST(InputLogStandingTest, TwoEnginesSharingALogLoseNoLine) {
  constexpr int Lines = 200;
  EngineWorld world;
  const std::string log = world.file("input.log");
  writeFile(log, UsersContent);
  writeFile(world.optionFile(), "InputLogFile " + log + "\n");
  auto first = world.start();
  auto second = world.start();
  ASSERT_TRUE(first->handshake());
  ASSERT_TRUE(second->handshake());
  for (int i = 0; i < Lines; ++i) {
    first->send("first-" + std::to_string(i));
    second->send("second-" + std::to_string(i));
  }
  first->send("quit");
  second->send("quit");
  EXPECT_EQ(first->waitExit(), 0);
  EXPECT_EQ(second->waitExit(), 0);
  const std::vector<std::string> lines = splitLines(readFile(log));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0] + "\n", UsersContent);
  std::map<std::string, int> seen;
  for (const std::string& line : lines) ++seen[line];
  EXPECT_EQ(seen["usi"], 2);
  EXPECT_EQ(seen["quit"], 2);
  for (const char* engine : {"first-", "second-"})
    for (int i = 0; i < Lines; ++i) EXPECT_EQ(seen[engine + std::to_string(i)], 1) << engine << i;
  EXPECT_EQ(lines.size(), 1u + 2 * (Lines + 2));
}

// A link put in the record's place during a game, which then starts afresh without "usinewgame"
// (a position that does not continue it): the game is written again through the file it
// created, and the link's target is kept byte for byte.
TEST(CsaRecordStandingTest, ALinkSwappedInDuringTheGameIsNotFollowed) {
  EngineWorld world;
  const std::string record = world.file("game.csa");
  const std::string victim = world.file("victim.txt");
  writeFile(victim, UsersContent);
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("setoption name CSAFile value " + record);
  engine->send("usinewgame");
  engine->send("position startpos");
  engine->send("go btime 0 wtime 0 byoyomi 100");
  const std::optional<std::string> answer = engine->waitForPrefix("bestmove ");
  ASSERT_TRUE(answer);
  fs::remove(record);
  ASSERT_EQ(::symlink(victim.c_str(), record.c_str()), 0);
  // One move from the start is no continuation of a game of one move: a new start of the game.
  engine->send("position startpos moves " + someLegalMove(positionAfter("startpos")));
  engine->send("go btime 0 wtime 0 byoyomi 100");
  ASSERT_TRUE(engine->waitForPrefix("bestmove "));
  engine->send("gameover draw");
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
  EXPECT_EQ(readFile(victim), UsersContent);
  EXPECT_EQ(standingAt(record), "a link to " + victim);
  EXPECT_FALSE(fileExists(world.file("game-2.csa")));
}

struct RecordNameRow {
  const char* label;
  std::string name;  // "DIR" stands for an existing directory
  const char* reason;
};

void PrintTo(const RecordNameRow& row, std::ostream* os) { *os << row.label; }

class RefusedRecordNameTest : public ::testing::TestWithParam<RecordNameRow> {};

// A CSAFile that names a directory, or ends in "/", is refused by "setoption" and passed over in
// the option file, with the reason; a game started under it goes unrecorded and writes nothing
// beside it ("dir-2", "/-2").
TEST_P(RefusedRecordNameTest, IsRefusedWithTheReasonAndNothingIsWritten) {
  const RecordNameRow& row = GetParam();
  EngineWorld world;
  fs::create_directory(world.file("dir"));
  const std::string name = withPath(row.name, world.file("dir"));
  const EngineRun set = world.run("usi\nsetoption name CSAFile value " + name + "\nquit\n");
  ASSERT_EQ(set.status, 0);
  EXPECT_EQ(set.lines,
            concatLines(handshakeLines(), {"info string option CSAFile refused: \"" + name + "\" " + row.reason}));
  EXPECT_FALSE(fileExists(world.optionFile()));

  writeFile(world.optionFile(), "CSAFile " + name + "\n");
  const EngineRun kept = world.run("usi\nquit\n");
  ASSERT_EQ(kept.status, 0);
  EXPECT_EQ(kept.lines, concatLines(handshakeLines(), {"info string option file: CSAFile " + name +
                                                       " ignored: the value " + row.reason}));

  std::string output;
  StderrCapture errors;
  misc::captureOutputLinesForTesting(&output);
  front_end::CsaGameLog log;
  log.start(name, BLACK, state::SimpleState(state::HIRATE), {});
  log.end(front_end::GameEnding{});
  misc::captureOutputLinesForTesting(nullptr);
  EXPECT_EQ(output.rfind("info string cannot open the CSA record " + name + ": ", 0), 0u) << output;
  EXPECT_EQ(splitLines(output).size(), 1u) << output;
  EXPECT_FALSE(fileExists(front_end::CsaGameLog::fileNameOfGame(name, 2)));
  EXPECT_TRUE(fs::is_empty(world.file("dir")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RefusedRecordNameTest,
    ::testing::Values(RecordNameRow{"a directory", "PATH", "names a directory, not a file"},
                      RecordNameRow{"a directory's name with its slash", "PATH/",
                                    "ends in /, as only a directory's name does"},
                      RecordNameRow{"the root", "/", "ends in /, as only a directory's name does"}),
    [](const ::testing::TestParamInfo<RecordNameRow>& row) { return "row" + std::to_string(row.index); });

}  // namespace
}  // namespace zuk::test

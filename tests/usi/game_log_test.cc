// The CSA record of the games of a run: one readable record per game, each with the ending the
// GUI's "gameover" gives it, written out at once; no game overwrites another.

#include "usi/engine_fixture.h"

#include "misc/line_output.h"
#include "record/csa_record.h"
#include "record/record.h"
#include "record/usi.h"
#include "support/stderr_capture.h"
#include "usi/csa_game_log.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zuk::test {
namespace {

bool isBestmoveGameLog(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }

// Plays the "position" with one "go" and returns the answer's move text.
std::string answer(EngineProcess& engine, const std::string& position) {
  engine.send("position " + position);
  engine.send("go");
  const auto line = engine.waitFor(isBestmoveGameLog);
  return line ? line->substr(9) : "";
}

std::vector<std::string> usiMoves(const record::Record& record) {
  std::vector<std::string> texts;
  for (Move move : record.moves()) texts.push_back(record::usi::moveToStr(move));
  return texts;
}

std::vector<std::string> lastLines(const std::string& file, std::size_t count) {
  const std::vector<std::string> lines = splitLines(readFile(file));
  return std::vector<std::string>(lines.end() - std::min(count, lines.size()), lines.end());
}

struct GameCase {
  const char* name;
  std::string start;      // the position the GUI sets
  std::string result;     // "win", "lose", "draw"
  std::string blackName;  // the engine plays the side to move at the start
  record::RecordResult readResult;
  std::vector<std::string> ending;  // the record's last lines before its date line
};

// BLACK to move mates in one (the engine plays a mate in one when it has one).
const std::string MateInOne = "sfen 8k/6S2/8G/9/9/9/9/9/4K4 b G 1";
// BLACK to move is mated: the engine resigns.
const std::string Mated = "sfen 4k4/9/9/9/9/9/4s4/4g4/4K4 b - 1";

TEST(GameLogTest, EveryGameOfARunKeepsItsOwnRecordWithItsEnding) {
  const GameCase games[] = {
      {"won by mate", MateInOne, "win", "velmora", record::RESULT_BLACK_WIN, {"%TORYO", "'+ win"}},
      {"lost by resigning", Mated, "lose", "velmora", record::RESULT_WHITE_WIN, {"%TORYO", "'- win"}},
      {"drawn", "startpos moves 7g7f", "draw", "human", record::RESULT_UNKNOWN, {"%CHUDAN", "'draw"}},
  };
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("setoption name CSAFile value " + world.file("my games.csa"));
  std::vector<std::vector<std::string>> played;
  for (const GameCase& game : games) {
    engine->send("usinewgame");
    // A new start within the game (the same position twice) writes the game's record again.
    answer(*engine, game.start);
    const std::string move = answer(*engine, game.start);
    engine->send("gameover " + game.result);
    played.emplace_back();
    const std::size_t movesAt = game.start.find(" moves ");
    if (movesAt != std::string::npos) played.back().push_back(game.start.substr(movesAt + 7));
    if (move != "resign") played.back().push_back(move);
  }
  engine->send("isready");
  ASSERT_TRUE(engine->waitFor([](const std::string& line) { return line == "readyok"; }));

  // Read while the engine still runs: each ending is out as soon as the game is over.
  const std::string files[] = {world.file("my games.csa"), world.file("my games-2.csa"), world.file("my games-3.csa")};
  for (std::size_t i = 0; i < std::size(games); ++i) {
    SCOPED_TRACE(games[i].name);
    ASSERT_TRUE(fileExists(files[i]));
    const record::csa::CsaFile file(files[i]);
    EXPECT_EQ(file.record().player(BLACK), games[i].blackName);
    EXPECT_EQ(usiMoves(file.record()), played[i]);
    EXPECT_EQ(file.record().result(), games[i].readResult);
    const std::vector<std::string> tail = lastLines(files[i], 3);
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 2), games[i].ending);
    EXPECT_EQ(readFile(files[i]).find("N+", 2), std::string::npos) << "one header per record";
  }
  EXPECT_FALSE(fileExists(world.file("my games-4.csa")));
}

// A row of commands to the engine: "=A" waits for a "bestmove" and names its move A, "~" checks
// that no "bestmove" comes for a while (the answer is held), anything else is sent with {A},
// {B} and {G} (a legal guess of the opponent's reply to A) filled in.
struct HeldAnswerCase {
  const char* name;
  std::vector<std::string> steps;
  std::vector<std::string> recorded;  // the moves the record holds, named as in the steps
};

// The record holds exactly the moves played: an answer held when the game ends, or let go by
// "stop" and never sent back by the GUI, is no move of the game, nor is a guess pondered on that
// the opponent never played.
TEST(GameLogTest, MovesNeverPlayedStayOutOfTheRecord) {
  const std::string timed = "go btime 60000 wtime 60000";
  const std::string ponder = "go ponder btime 60000 wtime 60000";
  const std::string guessed = "position startpos moves {A} {G}";
  const HeldAnswerCase cases[] = {
      {"held answer, gameover", {"position startpos", "go infinite", "~", "gameover lose"}, {}},
      {"held answer, stop, gameover", {"position startpos", "go infinite", "~", "stop", "=A", "gameover lose"}, {}},
      {"pondered guess never played, gameover",
       {"position startpos", timed, "=A", guessed, ponder, "~", "gameover win"},
       {"{A}"}},
      {"pondered guess never played, stop, gameover",
       {"position startpos", timed, "=A", guessed, ponder, "~", "stop", "=B", "gameover win"},
       {"{A}"}},
      {"pondered guess played, gameover",
       {"position startpos", timed, "=A", guessed, ponder, "~", "ponderhit", "=B", "gameover win"},
       {"{A}", "{G}", "{B}"}},
      {"new game started on a pondered guess, gameover",
       {"position startpos moves 7g7f 3c3d", ponder, "~", "gameover win"},
       {"7g7f"}},
      {"new game started on a pondered guess, ponderhit, gameover",
       {"position startpos moves 7g7f 3c3d", ponder, "~", "ponderhit", "=B", "gameover win"},
       {"7g7f", "3c3d", "{B}"}},
      {"held answer sent back with a guess never played",
       {"position startpos", "go infinite", "~", "stop", "=A", guessed, ponder, "~", "gameover win"},
       {"{A}"}},
      {"held answer sent back by the GUI",
       {"position startpos", "go infinite", "~", "stop", "=A", guessed, timed, "=B", "gameover lose"},
       {"{A}", "{G}", "{B}"}},
  };
  for (const HeldAnswerCase& c : cases) {
    SCOPED_TRACE(c.name);
    EngineWorld world;
    auto engine = world.start();
    ASSERT_TRUE(engine->handshake());
    engine->send("setoption name CSAFile value " + world.file("game.csa"));
    engine->send("usinewgame");
    std::map<std::string, std::string> named;
    const auto fill = [&](std::string text) {
      for (const auto& [name, move] : named) {
        for (std::size_t at; (at = text.find("{" + name + "}")) != std::string::npos;)
          text.replace(at, name.size() + 2, move);
      }
      return text;
    };
    for (const std::string& step : c.steps) {
      if (step == "~") {
        EXPECT_FALSE(engine->waitFor(isBestmoveGameLog, std::chrono::milliseconds(300)));
      } else if (step[0] == '=') {
        const auto line = engine->waitFor(isBestmoveGameLog);
        ASSERT_TRUE(line);
        named[step.substr(1)] = line->substr(9);
        if (step == "=A") named["G"] = someLegalMove(positionAfter("startpos moves " + named["A"]));
      } else {
        engine->send(fill(step));
      }
    }
    engine->send("isready");
    ASSERT_TRUE(engine->waitFor([](const std::string& line) { return line == "readyok"; }));
    std::vector<std::string> expected;
    for (const std::string& move : c.recorded) expected.push_back(fill(move));
    const record::csa::CsaFile file(world.file("game.csa"));
    EXPECT_EQ(usiMoves(file.record()), expected);
  }
}

// Two engines sharing one home directory (and so one option file), each with a record file of
// its own, never write into each other's files, however their games interleave.
TEST(GameLogTest, EnginesSharingAHomeKeepToTheirOwnFiles) {
  EngineWorld world;
  auto first = world.start();
  auto second = world.start();
  ASSERT_TRUE(first->handshake());
  first->send("setoption name CSAFile value " + world.file("first.csa"));
  ASSERT_TRUE(second->handshake());
  second->send("setoption name CSAFile value " + world.file("second.csa"));
  for (int game = 0; game < 2; ++game) {
    answer(*first, "startpos");
    answer(*second, "startpos moves 7g7f");
    first->send("gameover draw");
    second->send("gameover draw");
  }
  for (auto* engine : {first.get(), second.get()}) {
    engine->send("quit");
    EXPECT_EQ(engine->waitExit(), 0);
  }
  for (const std::string name : {"first.csa", "first-2.csa"}) {
    const record::csa::CsaFile file(world.file(name));
    EXPECT_EQ(file.record().player(BLACK), "velmora") << name;
    EXPECT_EQ(file.record().moves().size(), 1u) << name;
  }
  for (const std::string name : {"second.csa", "second-2.csa"}) {
    const record::csa::CsaFile file(world.file(name));
    EXPECT_EQ(file.record().player(WHITE), "velmora") << name;
    EXPECT_EQ(file.record().moves().size(), 2u) << name;
  }
  EXPECT_FALSE(fileExists(world.file("first-3.csa")));
  EXPECT_FALSE(fileExists(world.file("second-3.csa")));
}

// The record file names: a record never overwrites a file. Each row lays out what is in the
// directory before, plays the runs (a CsaGameLog each: a run of the engine) with their number of
// games under "games.csa", and names the files the games are written to, in order, and what the
// user is told ("NAME exists: ... NEW").
struct RecordNameRow {
  const char* label;
  std::vector<std::string> existing;  // files of other runs; "DIR:" a directory, "LINK:" a dangling link
  std::vector<int> gamesPerRun;
  std::vector<std::string> written;
  std::vector<std::pair<std::string, std::string>> told;  // taken name, name used instead
};

void PrintTo(const RecordNameRow& row, std::ostream* os) { *os << row.label; }

class RecordNameTest : public ::testing::TestWithParam<RecordNameRow> {};

const std::string KeptContent = "kept\n";

// One game of a run: its start writes the file, its ending completes it.
void playGame(front_end::CsaGameLog& log, const std::string& name) {
  log.start(name, BLACK, state::SimpleState(state::HIRATE), {});
  log.end(front_end::GameEnding{});
}

TEST_P(RecordNameTest, NeverOverwritesAFile) {
  const RecordNameRow& row = GetParam();
  TemporaryDirectory directory;
  for (const std::string& entry : row.existing) {
    if (entry.rfind("DIR:", 0) == 0)
      boost::filesystem::create_directory(directory.file(entry.substr(4)));
    else if (entry.rfind("LINK:", 0) == 0)
      ASSERT_EQ(::symlink(directory.file("target.csa").c_str(), directory.file(entry.substr(5)).c_str()), 0);
    else
      writeFile(directory.file(entry), KeptContent);
  }
  std::string output;
  StderrCapture errors;
  misc::captureOutputLinesForTesting(&output);
  for (const int games : row.gamesPerRun) {
    front_end::CsaGameLog run;
    for (int game = 0; game < games; ++game) playGame(run, directory.file("games.csa"));
  }
  misc::captureOutputLinesForTesting(nullptr);

  std::string expectedOutput, expectedErrors;
  for (const auto& [taken, used] : row.told) {
    const std::string notice =
        "the CSA record " + directory.file(taken) + " exists: this game is written to " + directory.file(used);
    expectedOutput += "info string " + notice + "\n";
    expectedErrors += notice + "\n";
  }
  EXPECT_EQ(output, expectedOutput);
  EXPECT_EQ(errors.text(), expectedErrors);
  for (const std::string& name : row.written) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(fileExists(directory.file(name)));
    const record::csa::CsaFile file(directory.file(name));
    EXPECT_EQ(file.record().player(BLACK), "velmora");
  }
  for (const std::string& entry : row.existing) {
    if (entry.find(':') == std::string::npos) {
      EXPECT_EQ(readFile(directory.file(entry)), KeptContent) << entry;
    }
  }
  EXPECT_FALSE(fileExists(directory.file("target.csa"))) << "a link is never followed";
  std::size_t files = 0;
  for (boost::filesystem::directory_iterator entry(directory.path()), end; entry != end; ++entry) ++files;
  EXPECT_EQ(files, row.existing.size() + row.written.size());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RecordNameTest,
    ::testing::Values(
        RecordNameRow{"a free name", {}, {1}, {"games.csa"}, {}},
        RecordNameRow{"a run of three games", {}, {3}, {"games.csa", "games-2.csa", "games-3.csa"}, {}},
        RecordNameRow{"an existing file", {"games.csa"}, {1}, {"games-2.csa"}, {{"games.csa", "games-2.csa"}}},
        RecordNameRow{"existing files in a row",
                      {"games.csa", "games-2.csa", "games-3.csa"},
                      {1},
                      {"games-4.csa"},
                      {{"games.csa", "games-4.csa"}}},
        RecordNameRow{
            "two runs with one name", {}, {1, 1}, {"games.csa", "games-2.csa"}, {{"games.csa", "games-2.csa"}}},
        // The second run numbers on from the name it took: its second game wants a free name.
        RecordNameRow{"two runs of two games",
                      {},
                      {2, 2},
                      {"games.csa", "games-2.csa", "games-3.csa", "games-4.csa"},
                      {{"games.csa", "games-3.csa"}}},
        RecordNameRow{"a taken name within a run",
                      {"games-2.csa"},
                      {3},
                      {"games.csa", "games-3.csa", "games-4.csa"},
                      {{"games-2.csa", "games-3.csa"}}},
        // A taken name of the row that is a directory is passed over as any taken name.
        RecordNameRow{"a directory of a later name",
                      {"DIR:games-2.csa"},
                      {3},
                      {"games.csa", "games-3.csa", "games-4.csa"},
                      {{"games-2.csa", "games-3.csa"}}},
        RecordNameRow{"a link to no file", {"LINK:games.csa"}, {1}, {"games-2.csa"}, {{"games.csa", "games-2.csa"}}}),
    [](const ::testing::TestParamInfo<RecordNameRow>& row) { return "row" + std::to_string(row.index); });

// A game started afresh within itself writes its own file again: the file it took, told once.
TEST(RecordNameTest, AGameStartedAfreshKeepsItsFile) {
  TemporaryDirectory directory;
  writeFile(directory.file("games.csa"), KeptContent);
  std::string output;
  StderrCapture errors;
  misc::captureOutputLinesForTesting(&output);
  front_end::CsaGameLog log;
  log.start(directory.file("games.csa"), BLACK, state::SimpleState(state::HIRATE), {});
  log.start(directory.file("games.csa"), WHITE, state::SimpleState(state::HIRATE), {});
  log.end(front_end::GameEnding{});
  misc::captureOutputLinesForTesting(nullptr);
  EXPECT_EQ(splitLines(output).size(), 1u) << output;
  EXPECT_EQ(readFile(directory.file("games.csa")), KeptContent);
  const record::csa::CsaFile file(directory.file("games-2.csa"));
  EXPECT_EQ(file.record().player(WHITE), "velmora");
  EXPECT_FALSE(fileExists(directory.file("games-3.csa")));
}

// A device named as the record takes every game of a run, and no name beside it is made. The
// device is reached through a link in a directory of the test's own, so that a name made beside
// it would land there (and show) rather than in /dev.
TEST(RecordNameTest, ADeviceTakesEveryGameOfARun) {
  TemporaryDirectory directory;
  ASSERT_EQ(::symlink("/dev/null", directory.file("games.csa").c_str()), 0);
  std::string output;
  StderrCapture errors;
  misc::captureOutputLinesForTesting(&output);
  front_end::CsaGameLog log;
  for (int game = 0; game < 3; ++game) playGame(log, directory.file("games.csa"));
  misc::captureOutputLinesForTesting(nullptr);
  EXPECT_EQ(output, "");
  EXPECT_EQ(errors.text(), "");
  std::vector<std::string> names;
  for (boost::filesystem::directory_iterator entry(directory.path()), end; entry != end; ++entry)
    names.push_back(entry->path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"games.csa"});
}

// A block device holds a disk, which a record would overwrite: a game named to one goes
// unrecorded with the reason, and nothing is made beside it. The device is made with a number of
// no driver (240, kept for local use), so that nothing could be written through it; making it
// needs the right to make devices, and the test is skipped without it.
TEST(RecordNameTest, ABlockDeviceIsNeverWrittenTo) {
  TemporaryDirectory directory;
  const std::string name = directory.file("disk");
  if (::mknod(name.c_str(), S_IFBLK | 0600, makedev(240, 0)) != 0) GTEST_SKIP() << "no right to make a device";
  std::string output;
  StderrCapture errors;
  misc::captureOutputLinesForTesting(&output);
  front_end::CsaGameLog log;
  for (int game = 0; game < 2; ++game) playGame(log, name);
  misc::captureOutputLinesForTesting(nullptr);
  const std::string notice =
      "cannot open the CSA record " + name + ": it is a block device, which a record is never written to\n";
  EXPECT_EQ(output, "info string " + notice + "info string " + notice);
  std::vector<std::string> names;
  for (boost::filesystem::directory_iterator entry(directory.path()), end; entry != end; ++entry)
    names.push_back(entry->path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"disk"});
}

// Engines that start games under one name at the same moment each get a file of their own: a
// name is taken by creating its file, never by looking first.
TEST(RecordNameTest, RunsAtTheSameMomentTakeNamesOfTheirOwn) {
  constexpr int Runs = 8;
  TemporaryDirectory directory;
  std::string output;
  StderrCapture errors;
  misc::captureOutputLinesForTesting(&output);
  std::vector<std::thread> runs;
  for (int i = 0; i < Runs; ++i)
    runs.emplace_back([&] {
      front_end::CsaGameLog log;
      playGame(log, directory.file("games.csa"));
    });
  for (std::thread& run : runs) run.join();
  misc::captureOutputLinesForTesting(nullptr);
  EXPECT_EQ(splitLines(output).size(), static_cast<std::size_t>(Runs - 1));
  for (int i = 1; i <= Runs; ++i) {
    const std::string name = front_end::CsaGameLog::fileNameOfGame(directory.file("games.csa"), i);
    SCOPED_TRACE(name);
    const std::string content = readFile(name);
    // One whole record each: a single header, and the ending.
    EXPECT_EQ(content.find("N+"), 0u);
    EXPECT_EQ(content.find("N+", 1), std::string::npos);
    EXPECT_NE(content.find("%CHUDAN"), std::string::npos);
  }
}

// With the engine program: two runs with the same CSAFile keep both records,
// and the second says where its game went.
TEST(GameLogTest, ASecondRunKeepsTheFirstRunsRecord) {
  EngineWorld world;
  const std::string input = "usi\nsetoption name CSAFile value " + world.file("games.csa") +
                            "\nusinewgame\nposition startpos\ngo btime 0 wtime 0 byoyomi 300\ngameover draw\nquit\n";
  const EngineRun first = world.run(input);
  ASSERT_EQ(first.status, 0);
  const std::string firstRecord = readFile(world.file("games.csa"));
  const EngineRun second = world.run(input);
  ASSERT_EQ(second.status, 0);
  EXPECT_EQ(readFile(world.file("games.csa")), firstRecord);
  const std::string notice =
      "the CSA record " + world.file("games.csa") + " exists: this game is written to " + world.file("games-2.csa");
  EXPECT_NE(std::find(second.lines.begin(), second.lines.end(), "info string " + notice), second.lines.end());
  EXPECT_NE(second.errors.find(notice + "\n"), std::string::npos) << second.errors;
  EXPECT_EQ(first.errors.find("exists"), std::string::npos) << first.errors;
  const record::csa::CsaFile file(world.file("games-2.csa"));
  EXPECT_EQ(file.record().player(BLACK), "velmora");
}

}  // namespace
}  // namespace zuk::test

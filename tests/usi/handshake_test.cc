// The handshake, the options with their file, and the commands that answer on the loop itself.

#include "usi/engine_fixture.h"

#include "core/library_config.h"
#include "misc/line_output.h"
#include "usi/options.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zuk::test {
namespace {

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The first line: whatever it is, it is read as the command it is, as at any later point. The
// option file is read before that line is carried out, so that a first "setoption", "isready" or
// "go" finds the values kept there. "OPT" in a row's option file stands for the world's
// directory; an expected line "bestmove *" is any answer, and the stand-in's lines about its
// clock are passed over.
struct FirstLineRow {
  const char* label;
  std::string optionFile;  // empty: none
  std::string input;
  std::vector<std::string> lines;
  std::string optionFileAfter = "";  // empty: as before
  std::string record = "";           // a file the first game's record must be written to
};

void PrintTo(const FirstLineRow& row, std::ostream* os) { *os << row.label; }

class FirstLineTest : public ::testing::TestWithParam<FirstLineRow> {};

std::string withWorld(std::string text, const EngineWorld& world) {
  for (std::size_t at = text.find("OPT"); at != std::string::npos; at = text.find("OPT"))
    text.replace(at, 3, world.directory().path());
  return text;
}

TEST_P(FirstLineTest, IsTheCommandItIs) {
  const FirstLineRow& row = GetParam();
  EngineWorld world;
  if (!row.optionFile.empty()) writeFile(world.optionFile(), withWorld(row.optionFile, world));
  const EngineRun run = world.run(row.input);
  ASSERT_EQ(run.status, 0);
  std::vector<std::string> lines;
  for (const std::string& line : run.lines)
    if (clockOfInfoLine(line).empty()) lines.push_back(line);
  ASSERT_EQ(lines.size(), row.lines.size()) << ::testing::PrintToString(run.lines);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (row.lines[i] == "bestmove *")
      EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), lines[i].substr(9))) << lines[i];
    else
      EXPECT_EQ(lines[i], row.lines[i]);
  }
  // The option file's last line, the thread count, is the machine's.
  if (!row.optionFileAfter.empty()) {
    EXPECT_EQ(readFile(world.optionFile()).rfind(row.optionFileAfter, 0), 0u);
  }
  if (!row.record.empty()) {
    EXPECT_TRUE(fileExists(world.file(row.record))) << row.record;
  }
}

const std::string AnyAnswer = "bestmove *";

INSTANTIATE_TEST_SUITE_P(
    Rows, FirstLineTest,
    ::testing::Values(
        FirstLineRow{"usi", "LimitDepth 6\n", "usi\nisready\n", concat(handshakeLines(6), {"readyok"})},
        // The go is answered, the isready after it too.
        FirstLineRow{"go", "", "go btime 0 wtime 0 byoyomi 300\nisready\n", {AnyAnswer, "readyok"}},
        // The options of the file count for a first go: its game is recorded.
        FirstLineRow{"go with a record kept in the option file",
                     "CSAFile OPT/first.csa\n",
                     "go btime 0 wtime 0 byoyomi 300\ngameover draw\nquit\n",
                     {AnyAnswer},
                     "",
                     "first.csa"},
        FirstLineRow{"quit", "", "quit\nposition startpos\ngo btime 0 wtime 0 byoyomi 300\nisready\n", {}},
        FirstLineRow{"isready", "", "isready\nquit\n", {"readyok"}},
        // A first setoption changes its option and keeps the file's others.
        FirstLineRow{"setoption", "BookDepth 7\nCSAFile my games.csa\n",
                     "setoption name LimitDepth value 5\nusi\nquit\n", handshakeLines(5, 7, 0, "my games.csa"),
                     "LimitDepth 5\nBookDepth 7\nMultiPVWidth 0\nCSAFile my games.csa\nInputLogFile \nThread "},
        FirstLineRow{"position", "", "position startpos\ngo btime 0 wtime 0 byoyomi 300\nquit\n", {AnyAnswer}},
        FirstLineRow{"an empty line", "", "\nisready\n", {"readyok"}},
        FirstLineRow{"no command", "", "hello\nisready\n", {"info string unknown command hello: ignored", "readyok"}},
        FirstLineRow{"no line at all", "", "", {}},
        // A byte-order mark that opens the input (a GUI or a file that writes one) is no part of
        // the first command.
        FirstLineRow{"usi behind a byte-order mark", "LimitDepth 6\n", "\xef\xbb\xbfusi\nisready\n",
                     concat(handshakeLines(6), {"readyok"})},
        FirstLineRow{"isready behind a byte-order mark", "", "\xef\xbb\xbfisready\nquit\n", {"readyok"}}),
    [](const ::testing::TestParamInfo<FirstLineRow>& row) { return "row" + std::to_string(row.index); });

struct OptionCase {
  std::string command;
  std::string fileAfter;  // empty: no option file written
  std::vector<std::string> answer = {};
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

// Each stored value leaves the option file holding the six kept options; the options of the
// protocol itself are not kept; a refused value is told to the GUI and stored nowhere.
TEST_P(SetOptionTest, StoresOnlyValidValues) {
  EngineWorld world;
  world.installLearnedData();
  const EngineRun run = world.run("usi\n" + GetParam().command + "\nisready\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, concat(concat(handshakeLines(), GetParam().answer), {"readyok"}));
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

std::vector<std::string> refused(const std::string& option, const std::string& value, const std::string& range) {
  return {"info string option " + option + " refused: \"" + value + "\" is not a number from " + range};
}

std::vector<std::string> notABoolean(const std::string& value) {
  return {"info string option USI_Ponder refused: \"" + value + "\" is not true or false"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetOptionTest,
    ::testing::Values(
        OptionCase{"setoption name LimitDepth value 4", optionFile("4", "30", "0", "", "", "start")},
        OptionCase{"setoption name LimitDepth value 10", optionFile("10", "30", "0", "", "", "start")},
        OptionCase{"setoption name BookDepth value 0", optionFile("10", "0", "0", "", "", "start")},
        OptionCase{"setoption name MultiPVWidth value 1000", optionFile("10", "30", "1000", "", "", "start")},
        // Values outside the announced ranges, and anything but a number, are refused.
        OptionCase{"setoption name LimitDepth value 20", "", refused("LimitDepth", "20", "4 to 10")},
        OptionCase{"setoption name LimitDepth value 3", "", refused("LimitDepth", "3", "4 to 10")},
        OptionCase{"setoption name BookDepth value -5", "", refused("BookDepth", "-5", "0 to 100")},
        OptionCase{"setoption name MultiPVWidth value 1001", "", refused("MultiPVWidth", "1001", "0 to 1000")},
        OptionCase{"setoption name LimitDepth value deep", "", refused("LimitDepth", "deep", "4 to 10")},
        OptionCase{"setoption name LimitDepth value 5x", "", refused("LimitDepth", "5x", "4 to 10")},
        OptionCase{"setoption name LimitDepth value 5 6", "", refused("LimitDepth", "5 6", "4 to 10")},
        OptionCase{"setoption name BookDepth value 99999999999", "", refused("BookDepth", "99999999999", "0 to 100")},
        OptionCase{"setoption name LimitDepth", "", refused("LimitDepth", "", "4 to 10")},
        // A file name is the whole rest of the line after the blank (or tab) behind "value", blanks
        // at its ends included; "<empty>" is the empty name.
        OptionCase{"setoption name CSAFile value game.csa", optionFile("10", "30", "0", "game.csa", "", "start")},
        OptionCase{"setoption name CSAFile value my game.csa", optionFile("10", "30", "0", "my game.csa", "", "start")},
        OptionCase{"setoption name CSAFile value <empty>", optionFile("10", "30", "0", "", "", "start")},
        OptionCase{"setoption name CSAFile value", optionFile("10", "30", "0", "", "", "start")},
        OptionCase{"setoption name CSAFile value ", optionFile("10", "30", "0", "", "", "start")},
        OptionCase{"setoption name CSAFile value\tgame.csa", optionFile("10", "30", "0", "game.csa", "", "start")},
        OptionCase{"setoption name InputLogFile value  logs/in put.log ",
                   optionFile("10", "30", "0", "", " logs/in put.log ", "start")},
        OptionCase{"setoption name CSAFile value game.csa  ", optionFile("10", "30", "0", "game.csa  ", "", "start")},
        OptionCase{"setoption name Thread value 1", optionFile("10", "30", "0", "", "", "1")},
        OptionCase{"setoption name Thread value 16", optionFile("10", "30", "0", "", "", "16")},
        // The thread count is refused as the announced numbers are.
        OptionCase{"setoption name Thread value 32", "", refused("Thread", "32", "1 to 16")},
        OptionCase{"setoption name Thread value 0", "", refused("Thread", "0", "1 to 16")},
        OptionCase{"setoption name Thread value -3", "", refused("Thread", "-3", "1 to 16")},
        OptionCase{"setoption name Thread value x", "", refused("Thread", "x", "1 to 16")},
        OptionCase{"setoption name Thread", "", refused("Thread", "", "1 to 16")},
        // Unknown names (compared case-sensitively) are told, and nothing is written.
        OptionCase{"setoption name NoSuchOption value 3", "", {"info string option NoSuchOption unknown"}},
        OptionCase{"setoption name usi_hash value 3", "", {"info string option usi_hash unknown"}},
        OptionCase{"setoption name USI_Hash value 256", ""}, OptionCase{"setoption name USI_Ponder value true", ""},
        OptionCase{"setoption name USI_Ponder value false", ""},
        // USI_Ponder takes the protocol's two words, nothing else.
        OptionCase{"setoption name USI_Ponder value maybe", "", notABoolean("maybe")},
        OptionCase{"setoption name USI_Ponder value 1", "", notABoolean("1")},
        OptionCase{"setoption name USI_Ponder value TRUE", "", notABoolean("TRUE")},
        OptionCase{"setoption name USI_Ponder value true false", "", notABoolean("true false")},
        OptionCase{"setoption name USI_Ponder value", "", notABoolean("")},
        // USI_Hash takes the same care, though the handshake does not announce it.
        OptionCase{"setoption name USI_Hash value 0", ""}, OptionCase{"setoption name USI_Hash value 2147483647", ""},
        OptionCase{"setoption name USI_Hash value abc", "", refused("USI_Hash", "abc", "0 to 2147483647")},
        OptionCase{"setoption name USI_Hash value -5", "", refused("USI_Hash", "-5", "0 to 2147483647")},
        OptionCase{"setoption name USI_Hash value 999999999999", "",
                   refused("USI_Hash", "999999999999", "0 to 2147483647")},
        OptionCase{"setoption name USI_Hash value 2147483648", "",
                   refused("USI_Hash", "2147483648", "0 to 2147483647")},
        OptionCase{"setoption name USI_Hash value 512 MB", "", refused("USI_Hash", "512 MB", "0 to 2147483647")},
        OptionCase{"setoption name USI_Hash", "", refused("USI_Hash", "", "0 to 2147483647")},
        // A line without its keywords is refused whole: nothing is written (echoed_input_test.cc
        // holds the table of such lines).
        OptionCase{
            "setoption nam LimitDepth value 5", "", {"info string setoption refused: \"nam\" where name was expected"}},
        OptionCase{"setoption name LimitDepth valu 6",
                   "",
                   {"info string setoption refused: \"valu\" where value was expected"}},
        OptionCase{
            "setoption foo LimitDepth value 7", "", {"info string setoption refused: \"foo\" where name was expected"}},
        // A file name with a control byte is refused.
        OptionCase{std::string("setoption name CSAFile value keep\0.csa", 38),
                   "",
                   {"info string option CSAFile refused: \"keep\\x00.csa\" holds a control byte, which no file "
                    "name may hold"}}));

// A refused USI_Ponder value leaves the one in force; the other word changes it.
TEST(PonderOptionTest, ARefusedValueLeavesTheOldOne) {
  for (const bool before : {false, true}) {
    front_end::OptionValues options;
    options.usiPonder = before;
    std::string output;
    misc::captureOutputLinesForTesting(&output);
    front_end::setOption(options, "setoption name USI_Ponder value maybe");
    const bool afterRefusal = options.usiPonder;
    front_end::setOption(options, std::string("setoption name USI_Ponder value ") + (before ? "false" : "true"));
    misc::captureOutputLinesForTesting(nullptr);
    EXPECT_EQ(afterRefusal, before);
    EXPECT_EQ(options.usiPonder.load(), !before);
    EXPECT_EQ(output, "info string option USI_Ponder refused: \"maybe\" is not true or false\n");
  }
}

// Between the handshakes of two runs the options survive in the file, file names with blanks
// too; refused values are not among them.
TEST(OptionFileTest, NextRunAnnouncesTheKeptValues) {
  EngineWorld world;
  world.run(
      "usi\nsetoption name LimitDepth value 6\nsetoption name BookDepth value 12\n"
      "setoption name MultiPVWidth value 3\nsetoption name CSAFile value a game.csa\n"
      "setoption name InputLogFile value in.log\nsetoption name LimitDepth value 11\n"
      "setoption name BookDepth value lots\nquit\n");
  const EngineRun next = world.run("usi\nquit\n");
  EXPECT_EQ(next.lines, handshakeLines(6, 12, 3, "a game.csa", "in.log"));
  // "<empty>" sent back clears a name for good.
  world.run("usi\nsetoption name CSAFile value <empty>\nquit\n");
  EXPECT_EQ(world.run("usi\nquit\n").lines, handshakeLines(6, 12, 3, "<empty>", "in.log"));
}

// A file name whose ends are blanks (a name may begin or end with one) is kept in the option
// file with them, and the next run announces it as it was set.
TEST(OptionFileTest, AFileNameKeepsTheBlanksAtItsEnds) {
  EngineWorld world;
  const std::string log = world.file("in.log") + "  ";
  world.run("usi\nsetoption name CSAFile value  a game.csa \nsetoption name InputLogFile value " + log + "\nquit\n");
  EXPECT_EQ(world.run("usi\nquit\n").lines, handshakeLines(10, 30, 0, " a game.csa ", log));
  EXPECT_TRUE(fileExists(log)) << "the next run logs its input to the name as set";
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
        // A stored value out of range is ignored: the default (or an earlier valid line) stays.
        OptionFileCase{"LimitDepth 5\nLimitDepth 99\n", handshakeLines(5)},
        OptionFileCase{"LimitDepth 3\nBookDepth 101\nMultiPVWidth -1\n", handshakeLines()},
        // A name without a value, an unknown name and a bad number change nothing.
        OptionFileCase{"CSAFile \nInputLogFile\nFoo 3\nBookDepth many\n\n", handshakeLines()},
        OptionFileCase{"  MultiPVWidth 2 trailing words\n", handshakeLines(10, 30, 2)},
        OptionFileCase{"CSAFile my games/a b.csa\nInputLogFile <empty>\n",
                       handshakeLines(10, 30, 0, "my games/a b.csa")},
        // A file name keeps the blanks at its ends; a line end of another system is no part of it.
        OptionFileCase{"CSAFile  a b.csa \nInputLogFile in.log\r\nLimitDepth 6\r\n",
                       handshakeLines(6, 30, 0, " a b.csa ", "in.log")},
        // A file name with a control byte is ignored.
        OptionFileCase{std::string("CSAFile a\0b.csa\nInputLogFile \x1b.log\n", 35), handshakeLines()}));

TEST(OptionFileReadTest, AnIgnoredValueIsReported) {
  EngineWorld world;
  writeFile(world.optionFile(), "LimitDepth 99\n");
  const EngineRun run = world.run("usi\nquit\n");
  EXPECT_EQ(run.errors, "option file: LimitDepth 99 ignored: the value must be a number from 4 to 10\n");
  writeFile(world.optionFile(),
            "CSAFile a\x1b"
            "b.csa\n");
  EXPECT_EQ(world.run("usi\nquit\n").errors,
            "option file: CSAFile a\\x1bb.csa ignored: the value holds a control byte, which no file name may hold\n");
}

struct DispatchCase {
  std::string line;
  std::vector<std::string> answer;  // what comes before the "readyok" of a following "isready"
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << '"' << c.line << '"'; }

class DispatchTest : public ::testing::TestWithParam<DispatchCase> {};

// A command is its whole first word, case-sensitively; a line of no command is named in one
// "info string" and changes nothing (the "isready" behind it still answers).
TEST_P(DispatchTest, AnswersByTheFirstWord) {
  EngineWorld world;
  const EngineRun run = world.run("usi\n" + GetParam().line + "\nisready\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, concat(concat(handshakeLines(), GetParam().answer), {"readyok"}));
  EXPECT_EQ(run.errors, "");
}

std::vector<std::string> unknown(const std::string& word) {
  return {"info string unknown command " + word + ": ignored"};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DispatchTest,
    ::testing::Values(DispatchCase{"isready", {"readyok"}}, DispatchCase{"isready\r", {"readyok"}},
                      DispatchCase{"isready ", {"readyok"}}, DispatchCase{" \tisready", {"readyok"}},
                      DispatchCase{"", {}}, DispatchCase{" ", {}}, DispatchCase{"usinewgame", {}},
                      DispatchCase{"gameover win", {}}, DispatchCase{"ponderhit", {}}, DispatchCase{"stop", {}},
                      DispatchCase{"position startpos moves 7g7f", {}}, DispatchCase{"usi", handshakeLines()},
                      // Words that begin like a command, or are one in other letters, are none.
                      DispatchCase{"ISREADY", unknown("ISREADY")}, DispatchCase{"hello engine", unknown("hello")},
                      DispatchCase{"debug on", unknown("debug")}, DispatchCase{"GO", unknown("GO")},
                      DispatchCase{"gox", unknown("gox")}, DispatchCase{"go!", unknown("go!")},
                      DispatchCase{"go_mate 300", unknown("go_mate")}, DispatchCase{"stopx", unknown("stopx")},
                      DispatchCase{"stopxyz", unknown("stopxyz")}, DispatchCase{"ponderhitx", unknown("ponderhitx")},
                      DispatchCase{"quitx", unknown("quitx")}, DispatchCase{"quit_", unknown("quit_")},
                      DispatchCase{"usix", unknown("usix")},
                      DispatchCase{"positionstartpos", unknown("positionstartpos")},
                      DispatchCase{"sleepy", unknown("sleepy")},
                      // Control bytes are echoed escaped, a long word cut.
                      DispatchCase{std::string("\0go", 3), unknown("\\x00go")},
                      DispatchCase{"\x1b[2J", unknown("\\x1b[2J")},
                      // So are characters that show nothing or break the line: a byte-order mark
                      // after the first line, the line separator U+2028, a right-to-left override.
                      DispatchCase{"\xef\xbb\xbfusi", unknown("\\xef\\xbb\\xbfusi")},
                      DispatchCase{"is\xe2\x80\xa8ready", unknown("is\\xe2\\x80\\xa8ready")},
                      DispatchCase{"\xe2\x80\xaeydaersi", unknown("\\xe2\\x80\\xaeydaersi")},
                      DispatchCase{std::string(1 << 20, 'w'), unknown(std::string(80, 'w') + "... (1048576 bytes)")}));

// A later "usi" (a GUI that connects again) is answered as the first, with the options' values
// as they are now: the option file's, changed by the "setoption" lines since.
TEST(DispatchTest, ASecondUsiAnnouncesTheCurrentValues) {
  EngineWorld world;
  writeFile(world.optionFile(), "LimitDepth 5\n");
  const EngineRun run =
      world.run("usi\nsetoption name BookDepth value 7\nsetoption name CSAFile value my game.csa\nusi\nisready\n");
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.lines, concat(concat(handshakeLines(5), handshakeLines(5, 7, 0, "my game.csa")), {"readyok"}));
}

// The "usi" answer shows the file names as echoed words are shown: a character that breaks the
// line or shows nothing, and a byte of no character, escaped. A plain name, however long, with
// blanks and characters of other scripts, is shown as it is: the GUI reads it as the default.
TEST(DispatchTest, TheUsiAnswerShowsFileNamesEscaped) {
  struct Row {
    const char* label;
    std::string value;
    std::string shown;
  };
  const std::string plain = "games/" + std::string(120, 'x') + " \xe6\xa3\x8b\xe8\xad\x9c.csa";
  const Row rows[] = {
      {"the line separator U+2028", "a\xe2\x80\xa8.csa", "a\\xe2\\x80\\xa8.csa"},
      {"the line end U+0085", "a\xc2\x85.csa", "a\\xc2\\x85.csa"},
      {"a right-to-left override", "\xe2\x80\xaevsc.a", "\\xe2\\x80\\xaevsc.a"},
      {"a byte of no character", "a\xff.csa", "a\\xff.csa"},
      {"a long plain name", plain, plain},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EngineWorld world;
    const EngineRun run = world.run("usi\nsetoption name CSAFile value " + row.value +
                                    "\nsetoption name InputLogFile value " + row.value + "\nusi\nquit\n");
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, concat(handshakeLines(), handshakeLines(10, 30, 0, row.shown, row.shown)));
  }
}

// "go mate" is the word "mate" after "go", whatever blanks stand between; before any "position"
// it searches the initial position, where the side to move has no check: one step, then the
// answer.
TEST(DispatchTest, GoMateAnswersForTheInitialPosition) {
  EngineWorld world;
  for (const std::string line : {"go mate 3000", "go \tmate  3000", "go mate"}) {
    const EngineRun run = world.run("usi\n" + line + "\nisready\n");
    ASSERT_EQ(run.status, 0);
    const std::size_t handshake = handshakeLines().size();
    ASSERT_EQ(run.lines.size(), handshake + 3) << line;
    EXPECT_EQ(run.lines[handshake].rfind("info time ", 0), 0u) << line;
    EXPECT_EQ(run.lines[handshake + 1], "checkmate nomate") << line;
    EXPECT_EQ(run.lines[handshake + 2], "readyok") << line;
  }
}

// "quit", whatever follows it, ends the loop: later lines are not read.
TEST(DispatchTest, QuitEndsTheLoop) {
  EngineWorld world;
  for (const std::string quit : {"quit", "quit now", "quit\r"}) {
    const EngineRun run = world.run("usi\n" + quit + "\nisready\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.lines, handshakeLines()) << quit;
  }
}

// Every input line, the first one included, is added to the log the option file names, after
// what it held; a log named later takes effect at the next start only.
TEST(InputLogTest, CopiesEveryLineFromTheHandshakeOn) {
  EngineWorld world;
  const std::string log = world.file("input.log");
  writeFile(world.optionFile(), "InputLogFile " + log + "\n");
  writeFile(log, "old content\n");
  const std::string input =
      "usi\nisready\nsetoption name InputLogFile value " + world.file("other.log") + "\nhello\nquit\n";
  world.run(input);
  EXPECT_EQ(readFile(log), "old content\n" + input);
  EXPECT_FALSE(fileExists(world.file("other.log")));
}

}  // namespace
}  // namespace zuk::test

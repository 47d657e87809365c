// Failures a GUI user must know of (a game record or input log that cannot be kept, an opening
// book that cannot be used) are told once as an "info string", since a GUI shows nothing of
// standard error, and the engine plays on.
#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zuk::test {
namespace {

struct NoticeRow {
  const char* label;
  std::string optionFile;  // "DIR" stands for the world's directory
  bool damagedBook;
  std::string notice;
};

void PrintTo(const NoticeRow& row, std::ostream* os) { *os << row.label; }

std::string withDirectory(std::string text, const std::string& directory) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + directory.size()))
    text.replace(at, 3, directory);
  return text;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class UserNoticeTest : public ::testing::TestWithParam<NoticeRow> {};

TEST_P(UserNoticeTest, IsToldOnceToTheGuiAndTheEnginePlaysOn) {
  const NoticeRow& row = GetParam();
  EngineWorld world;
  writeFile(world.optionFile(), withDirectory(row.optionFile, world.directory().path()));
  if (row.damagedBook) writeFile(world.file("home/data/joseki.dat"), "not a book");
  const EngineRun run = world.run(
      "usi\nisready\nusinewgame\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\n"
      "position startpos moves 7g7f 3c3d\ngo btime 0 wtime 0 byoyomi 100\ngameover lose\nquit\n");
  ASSERT_EQ(run.status, 0);
  const std::string notice = withDirectory(row.notice, world.directory().path());
  EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(),
                          [&](const std::string& line) { return line.rfind("info string " + notice, 0) == 0; }),
            1)
      << notice;
  EXPECT_EQ(occurrences(run.errors, notice), 1u) << run.errors;
  EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(),
                          [](const std::string& line) { return line.rfind("bestmove ", 0) == 0; }),
            2);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, UserNoticeTest,
    ::testing::Values(NoticeRow{"a record in a missing directory", "CSAFile DIR/missing/game.csa\n", false,
                                "cannot open the CSA record DIR/missing/game.csa"},
                      NoticeRow{"a record on a full device", "CSAFile /dev/full\n", false,
                                "cannot write the CSA record /dev/full (No space left on device)"},
                      NoticeRow{"an input log in a missing directory", "InputLogFile DIR/missing/input.log\n", false,
                                "cannot open the input log DIR/missing/input.log"},
                      NoticeRow{"an input log that is a device", "InputLogFile /dev/full\n", false,
                                "option file: InputLogFile /dev/full ignored: the value names a device, not a "
                                "regular file"},
                      NoticeRow{"a damaged opening book", "", true, "opening book not usable ("}),
    [](const ::testing::TestParamInfo<NoticeRow>& row) { return "row" + std::to_string(row.index); });

// "sleep" is a command as a whole word only: any other line that starts with it is unknown,
// told as such and passed over at once.
TEST(SleepCommandTest, ALineThatOnlyStartsWithSleepIsNoCommand) {
  EngineWorld world;
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("sleepy");
  engine->send("sleeping 3");
  engine->send("isready");
  EXPECT_EQ(engine->nextLine(), "info string unknown command sleepy: ignored");
  EXPECT_EQ(engine->nextLine(), "info string unknown command sleeping: ignored");
  EXPECT_EQ(engine->nextLine(), "readyok");
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
}

}  // namespace
}  // namespace zuk::test

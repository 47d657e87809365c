// A whole session piped to the engine program at once, as a script or a newcomer's shell pipes it,
// is carried out line by line in the order written: the "quit", or the end of the input, comes in
// its turn behind the loading of the first "isready" and every line before it.
#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>

namespace zuk::test {
namespace {

struct PipedSession {
  const char* label;
  const char* input;
  long bestmoves;
};

// Each session shows the handshake and "readyok", answers its "go" once with a legal move, keeps
// the option set before the "isready", and ends with status 0.
TEST(PipedSessionTest, EveryLineIsCarriedOutInTheOrderWritten) {
  const PipedSession sessions[] = {
      {"usi, setoption, isready and quit", "usi\nsetoption name BookDepth value 12\nisready\nquit\n", 0},
      {"the end of the input behind isready", "usi\nsetoption name BookDepth value 12\nisready\n", 0},
      {"a go and a quit behind isready",
       "usi\nsetoption name BookDepth value 12\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 200\nquit\n", 1},
      {"a go and the end of the input behind isready",
       "usi\nsetoption name BookDepth value 12\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 200\n", 1},
  };
  for (const PipedSession& session : sessions) {
    SCOPED_TRACE(session.label);
    const EngineWorld world(enginePath());
    const EngineRun run = world.run(session.input);
    EXPECT_EQ(run.status, 0) << run.errors;
    ASSERT_GE(run.lines.size(), 2u) << run.errors;
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "usiok"), 1);
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "readyok"), 1);
    EXPECT_EQ(countStartingWith(run.lines, "bestmove "), session.bestmoves);
    if (session.bestmoves > 0) {
      EXPECT_EQ(run.lines.back().rfind("bestmove ", 0), 0u) << run.lines.back();
      EXPECT_TRUE(isLegalUsiMove(positionAfter("startpos"), run.lines.back().substr(9))) << run.lines.back();
    }
    // The option was kept for the next start.
    EXPECT_NE(readFile(world.optionFile()).find("BookDepth 12\n"), std::string::npos);
  }
}

// A home whose move-rating data are missing cannot play: the piped "isready" says why, and the
// program ends with status 2, closed by "quit" or by the end of the input alike.
TEST(PipedSessionTest, ADamagedHomeIsToldAndEndsWithAFailure) {
  for (const char* input : {"usi\nisready\nquit\n", "usi\nisready\n"}) {
    SCOPED_TRACE(input);
    const EngineWorld world(enginePath());
    const std::string statistics = world.file("home/data/rating/statistics.txt");
    ASSERT_TRUE(boost::filesystem::remove(statistics));
    const EngineRun run = world.run(input);
    EXPECT_EQ(run.status, 2) << run.errors;
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "usiok"), 1);
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "readyok"), 0);
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back().rfind("info string command failed: isready: ", 0), 0u) << run.lines.back();
    EXPECT_NE(run.lines.back().find("No such file or directory"), std::string::npos) << run.lines.back();
    EXPECT_NE(run.errors.find("No such file or directory"), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace zuk::test

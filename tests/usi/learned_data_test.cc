// "isready" loads the learned evaluation and its progress weights from the library's home.
#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

namespace zuk::test {
namespace {

TEST(LearnedDataTest, IsreadyLoadsTheGeneratedData) {
  EngineWorld world(enginePath());
  world.installLearnedData();
  const EngineRun run = world.run("usi\nisready\nisready\nquit\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[run.lines.size() - 2], "readyok");
  EXPECT_EQ(run.lines.back(), "readyok");
  EXPECT_EQ(run.errors, "");
}

// Without learned data (the home holds the move-rating files only) the engine cannot play: both
// loaders say what they missed, and "isready" ends the engine without "readyok" before any
// "go" is read.
TEST(LearnedDataTest, WithoutLearnedDataIsreadyEndsTheEngine) {
  EngineWorld world(enginePath());
  for (const std::string& name : learnedDataFileNames())
    ASSERT_TRUE(boost::filesystem::remove(world.file("home/data/" + name)));
  const EngineRun run = world.run("usi\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\nquit\n");
  ASSERT_EQ(run.status, 2);
  const std::string home = world.file("home");
  const std::string failure = "command failed: isready: no learned data in " + home + "/data: the engine cannot play";
  EXPECT_EQ(run.errors, "Failed to load OpenMidEndingEval data 4227872\n" + home +
                            "/data/test-eval.txt: the file cannot be read (No such file or directory)\n"
                            "Failed to load NewProgress data 26275\n" +
                            home + "/data/test-progress.txt: the file cannot be read (No such file or directory)\n" +
                            failure + "\n");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "info string " + failure);
  for (const std::string& line : run.lines) {
    EXPECT_NE(line, "readyok");
    EXPECT_NE(line.rfind("bestmove", 0), 0u) << line;
  }
}

}  // namespace
}  // namespace zuk::test

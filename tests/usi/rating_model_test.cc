// "isready" builds the move-rating model from the library's home; without it the engine cannot
// play, so a failed load ends the engine with its failure status and no "readyok".
#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>

namespace zuk::test {
namespace {

TEST(RatingModelTest, IsreadyAnswersWithTheGeneratedModel) {
  EngineWorld world(enginePath());
  world.installLearnedData();
  const EngineRun run = world.run("usi\nisready\nisready\nquit\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[run.lines.size() - 2], "readyok");
  EXPECT_EQ(run.lines.back(), "readyok");
  EXPECT_EQ(run.errors, "");
}

TEST(RatingModelTest, AMissingWeightFileEndsTheEngineWithoutReadyok) {
  EngineWorld world(enginePath());
  world.installLearnedData();
  ASSERT_TRUE(boost::filesystem::remove(world.file("home/data/rating/Check.txt")));
  // The commands after the failed "isready" are never read.
  const EngineRun run = world.run("usi\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\nquit\n");
  ASSERT_EQ(run.status, 2);
  const std::string directory = world.file("home") + "/data/rating";
  const std::string reason = directory + "/Check.txt: the file cannot be read (No such file or directory)";
  EXPECT_EQ(run.errors, "warning: rating load failed Check 11 in " + directory + ": " + reason + "\n" +
                            "error: unable to load rating from " + directory + "\n" +
                            "command failed: isready: load failed " + directory + ": " + reason + "\n");
  ASSERT_FALSE(run.lines.empty());
  EXPECT_EQ(run.lines.back(), "info string command failed: isready: load failed " + directory + ": " + reason);
  EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "readyok"), 0);
  EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(),
                          [](const std::string& line) { return line.rfind("bestmove", 0) == 0; }),
            0);
}

}  // namespace
}  // namespace zuk::test

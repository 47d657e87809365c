// "isready" loads the learned evaluation and its progress weights from the library's home.
#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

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

// Without learned data (the home holds the move-rating files only) both loaders say so, and
// "isready" is still answered; a second "isready" tries again (the searches on the learned
// evaluation refuse to start meanwhile).
TEST(LearnedDataTest, AnEmptyHomeIsReportedAndStillAnswered) {
  EngineWorld world(enginePath());
  const EngineRun run = world.run("usi\nisready\nisready\nquit\n");
  ASSERT_EQ(run.status, 0);
  ASSERT_GE(run.lines.size(), 2u);
  EXPECT_EQ(run.lines.back(), "readyok");
  const std::string home = world.file("home");
  const std::string once = "Failed to load OpenMidEndingEval data 4227872\n" + home +
                           "/data/test-eval.txt: the file cannot be read\n"
                           "Failed to load NewProgress data 26275\n" +
                           home + "/data/test-progress.txt: the file cannot be read\n";
  EXPECT_EQ(run.errors, once + once);
}

}  // namespace
}  // namespace zuk::test

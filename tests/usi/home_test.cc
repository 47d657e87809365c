// A library home directory that cannot be inspected counts as no home: said once on standard
// error and once to the GUI, and never a reason to lose a game.

#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

bool isBestmove(const std::string& line) { return line.rfind("bestmove ", 0) == 0; }

TEST(HomeTest, AHomeThatCannotBeInspectedIsToldOnceAndTheEnginePlays) {
  EngineWorld world;
  // A name longer than any file system allows: inspecting it fails with an error other than
  // "not found" (the same path as a directory without search permission).
  const std::string tooLong = world.file(std::string(300, 'h'));
  EngineProcess engine(standInEnginePath(), {}, {{"HOME", world.directory().path()}, {"ZUK_HOME", tooLong}});
  ASSERT_TRUE(engine.handshake());
  engine.send("isready");
  const auto info = engine.nextLine();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->rfind("info string home directory cannot be inspected (", 0), 0u) << *info;
  EXPECT_EQ(engine.nextLine(), "readyok");
  engine.send("isready");
  EXPECT_EQ(engine.nextLine(), "readyok");
  for (const std::string position : {"startpos", "startpos moves 7g7f"}) {
    engine.send("position " + position);
    engine.send("go");
    const auto answer = engine.waitFor(isBestmove);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(isLegalUsiMove(positionAfter(position), answer->substr(9))) << *answer;
  }
  engine.send("quit");
  EXPECT_EQ(engine.waitExit(), 0);
  const std::string errors = engine.errorText();
  EXPECT_EQ(splitLines(errors).size(), 1u) << errors;
  EXPECT_EQ(errors.rfind("home directory cannot be inspected (", 0), 0u) << errors;
}

// A home variable that names no directory (a file, an empty value) is passed over and said once
// with its name, on standard error at the start and to the GUI at the first "isready"; the home
// chosen instead is named with it.
TEST(HomeTest, AVariableNamingNoDirectoryIsToldOnceWithItsName) {
  EngineWorld world;
  const std::string file = world.file("not-a-directory");
  writeFile(file, "x\n");
  for (const std::string& value : {file, std::string()}) {
    SCOPED_TRACE(value);
    std::map<std::string, std::string> environment = world.environment();
    environment["VELMORA_HOME"] = value;
    const EngineRun run = runEngine(enginePath(), {}, "usi\nisready\nisready\nquit\n", environment);
    ASSERT_EQ(run.status, 0);
    const std::string notice =
        "VELMORA_HOME=\"" + value + "\" names no directory: using ZUK_HOME " + world.file("home");
    std::vector<std::string> expected = handshakeLines();
    expected.insert(expected.end(), {"info string " + notice, "readyok", "readyok"});
    EXPECT_EQ(run.lines, expected);
    EXPECT_EQ(run.errors.find(notice + "\n"), 0u) << run.errors;
    EXPECT_EQ(run.errors.find(notice, 1), std::string::npos) << run.errors;
  }
}

}  // namespace
}  // namespace zuk::test

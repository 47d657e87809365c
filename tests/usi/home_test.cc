// A library home directory that cannot be inspected holds no learned data: "isready" says so once
// on standard error and once to the GUI, and the engine ends instead of playing.

#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

TEST(HomeTest, AHomeThatCannotBeInspectedEndsTheEngineAtIsready) {
  EngineWorld world;
  // A name longer than any file system allows: inspecting it fails with an error other than
  // "not found" (the same path as a directory without search permission).
  const std::string tooLong = world.file(std::string(300, 'h'));
  EngineProcess engine(standInEnginePath(), {}, {{"HOME", world.directory().path()}, {"ZUK_HOME", tooLong}});
  ASSERT_TRUE(engine.handshake());
  engine.send("isready");
  engine.send("position startpos");
  engine.send("go");
  const auto info = engine.nextLine();
  ASSERT_TRUE(info);
  const std::string failure = "command failed: isready: home directory cannot be inspected (";
  EXPECT_EQ(info->rfind("info string " + failure, 0), 0u) << *info;
  EXPECT_NE(info->find("): no learned data to play with"), std::string::npos) << *info;
  EXPECT_EQ(engine.waitExit(), 2);
  EXPECT_EQ(engine.remainingLines(), std::vector<std::string>{}) << "no readyok, no answer";
  const std::string errors = engine.errorText();
  EXPECT_EQ(splitLines(errors).size(), 1u) << errors;
  EXPECT_EQ(errors.rfind(failure, 0), 0u) << errors;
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

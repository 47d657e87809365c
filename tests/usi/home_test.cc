// A library home directory that cannot be inspected holds no learned data: "isready" says so once
// on standard error and once to the GUI, and the engine ends instead of playing.

#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <algorithm>

namespace zuk::test {
namespace {

namespace fs = boost::filesystem;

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

// A data directory or book that is there but cannot be read is named with the system's reason,
// not called missing. A loop of symbolic links fails for every user; a mode of 000 fails for all
// but the superuser, so those rows are left out when the tests run as root.
struct UnreadableCase {
  const char* label;
  const char* path;  // under the world's home
  bool symlinkLoop;  // else: mode 000
  const char* reason;
};

void makeUnreadable(const UnreadableCase& c, const std::string& path) {
  if (c.symlinkLoop) {
    fs::remove_all(path);
    fs::create_symlink(path, path);
  } else {
    fs::permissions(path, fs::no_perms);
  }
}

// Gives back what the case took, so that the world's directory can be removed.
void restore(const UnreadableCase& c, const std::string& path) {
  if (!c.symlinkLoop) fs::permissions(path, fs::owner_all);
}

bool runsAsRoot() { return ::geteuid() == 0; }

TEST(HomeTest, AnUnreadableDataDirectoryIsNamedWithItsReason) {
  const UnreadableCase cases[] = {
      {"data, a loop of links", "data", true, "Too many levels of symbolic links"},
      {"data of mode 000", "data", false, "Permission denied"},
      {"home of mode 000", "", false, "Permission denied"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.symlinkLoop && runsAsRoot()) continue;
    EngineWorld world;
    const std::string home = world.file("home");
    const std::string path = *c.path ? home + "/" + c.path : home;
    makeUnreadable(c, path);
    const EngineRun run = world.run("usi\nisready\n");
    restore(c, path);
    EXPECT_EQ(run.status, 2);
    const std::string failure =
        "command failed: isready: no learned data in " + home + "/data (" + c.reason + "): the engine cannot play";
    ASSERT_FALSE(run.lines.empty());
    EXPECT_EQ(run.lines.back(), "info string " + failure);
  }
}

TEST(HomeTest, AnUnreadableBookIsNamedWithItsReason) {
  const UnreadableCase cases[] = {
      {"book, a loop of links", "data/joseki.dat", true, "Too many levels of symbolic links"},
      {"book of mode 000", "data/joseki.dat", false, "Permission denied"},
  };
  for (const UnreadableCase& c : cases) {
    SCOPED_TRACE(c.label);
    if (!c.symlinkLoop && runsAsRoot()) continue;
    EngineWorld world;
    world.installBook({"7g7f"});
    const std::string path = world.file("home") + "/" + c.path;
    makeUnreadable(c, path);
    const EngineRun run = world.run("usi\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\nquit\n");
    restore(c, path);
    EXPECT_EQ(run.status, 0);
    const std::string told =
        "opening book at " + path + " cannot be opened (" + c.reason + "): playing without the book";
    EXPECT_EQ(run.errors, told + "\n");
    EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), "info string " + told), run.lines.end());
  }
}

}  // namespace
}  // namespace zuk::test

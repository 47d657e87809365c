// The book maker as a program: which names it writes the book to, which it refuses, and how it
// ends on a text that is no games file. Every run is bounded in time, so that a FIFO or a device
// that the program blocked on would fail the test, not hang it.
#include "game/opening_book.h"
#include "record/usi.h"
#include "support/temporary_directory.h"
#include "tools/tool_runs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zuk::test {
namespace {

namespace fs = std::filesystem;

const char* const GAMES = "position startpos moves 7g7f 3c3d\nstartpos moves 2g2f\n";

// `timeout` ends a run that blocks: its status 124 then fails the row. The bound is for a hang, not
// for speed: a sanitizer build on a loaded machine takes seconds to build the library's tables.
ToolRun runMakebook(const TemporaryDirectory& directory, const std::string& arguments) {
  const std::string command =
      "cd '" + directory.path() + "' && timeout 120 '" MAKEBOOK_PATH "' " + arguments + " >/dev/null 2>stderr.txt";
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(directory.file("stderr.txt"))};
}

// What a name holds, so that a run can be shown to have left it as it was.
std::string snapshot(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return "nothing";
  if (fs::is_symlink(status)) return "a link to " + fs::read_symlink(path).string();
  if (fs::is_fifo(status)) return "a FIFO";
  if (fs::is_regular_file(status)) return "a file holding \"" + readFile(path) + "\"";
  if (!fs::is_directory(status)) return "something else";
  std::vector<std::string> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(path))
    entries.push_back(entry.path().filename().string() + ": " + snapshot(entry.path()));
  std::sort(entries.begin(), entries.end());
  std::string all = "a directory of";
  for (const std::string& entry : entries) all += " [" + entry + "]";
  return all;
}

// Every name of the directory but those left out, with what it holds.
std::map<std::string, std::string> snapshotAll(const TemporaryDirectory& directory,
                                               const std::vector<std::string>& leftOut) {
  std::map<std::string, std::string> all;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory.path())) {
    const std::string name = entry.path().filename().string();
    if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) all[name] = snapshot(entry.path());
  }
  return all;
}

// The book's moves from the initial position, with their weights.
std::map<std::string, int> firstMoves(const std::string& path) {
  game_playing::WeightedBook book(path);
  std::map<std::string, int> moves;
  for (const game_playing::BookMove& move : book.moves(book.startState()))
    moves[record::usi::moveToStr(move.move)] = move.weight;
  return moves;
}

struct MakebookCase {
  const char* label;
  // Lays out the directory beside games.txt, which holds GAMES.
  std::function<void(const TemporaryDirectory&)> prepare;
  const char* arguments;  // run in the directory
  const char* out;        // the name the book goes to
  int status;
  const char* told;  // in standard error
  bool bookWritten;  // OUT holds the book; otherwise it is left as it was
};

void noPreparation(const TemporaryDirectory&) {}

TEST(Makebook, WritesOverANewNameOrARegularFileAndRefusesEveryOtherOutput) {
  const MakebookCase cases[] = {
      {"OUT is IN", noPreparation, "games.txt games.txt", "games.txt", 2,
       "makebook: games.txt is the games file games.txt: the book would replace the games", false},
      {"OUT is IN by another relative name", [](const TemporaryDirectory& d) { fs::create_directory(d.file("sub")); },
       "games.txt sub/../games.txt", "games.txt", 2, "sub/../games.txt is the games file games.txt", false},
      {"OUT is IN by its absolute name", noPreparation, "games.txt \"$PWD/games.txt\"", "games.txt", 2,
       "is the games file games.txt", false},
      {"OUT is a link to IN", [](const TemporaryDirectory& d) { fs::create_symlink("games.txt", d.file("link")); },
       "games.txt link", "link", 2, "link is the games file games.txt", false},
      {"OUT is a hard link to IN",
       [](const TemporaryDirectory& d) { fs::create_hard_link(d.file("games.txt"), d.file("hard")); }, "games.txt hard",
       "hard", 2, "hard is the games file games.txt", false},
      {"IN is a link to OUT", [](const TemporaryDirectory& d) { fs::create_symlink("games.txt", d.file("link")); },
       "link games.txt", "games.txt", 2, "games.txt is the games file link", false},
      {"OUT is a FIFO", [](const TemporaryDirectory& d) { ASSERT_EQ(::mkfifo(d.file("fifo").c_str(), 0600), 0); },
       "games.txt fifo", "fifo", 2, "makebook: fifo exists and is a FIFO, not a regular file: it is left as it is",
       false},
      // A device without the risk of testing with one: were the link replaced, /dev/null would
      // still be untouched.
      {"OUT is a link to a device", [](const TemporaryDirectory& d) { fs::create_symlink("/dev/null", d.file("dev")); },
       "games.txt dev", "dev", 2, "makebook: dev exists and is a character device, not a regular file", false},
      {"OUT is a directory",
       [](const TemporaryDirectory& d) {
         fs::create_directory(d.file("dir"));
         writeFile(d.file("dir/inside"), "kept");
       },
       "games.txt dir", "dir", 2, "makebook: dir exists and is a directory, not a regular file", false},
      {"OUT is a regular file: replaced", [](const TemporaryDirectory& d) { writeFile(d.file("book.dat"), "old"); },
       "games.txt book.dat", "book.dat", 0, "", true},
      {"OUT is a new name", noPreparation, "games.txt book.dat", "book.dat", 0, "", true},
      {"OUT is a link to another regular file: the link is replaced, its target kept",
       [](const TemporaryDirectory& d) {
         writeFile(d.file("other.dat"), "other");
         fs::create_symlink("other.dat", d.file("link"));
       },
       "games.txt link", "link", 0, "", true},
      {"IN is /dev/zero: a line beyond the bound", noPreparation, "/dev/zero book.dat", "book.dat", 2,
       "makebook: no book made from /dev/zero: line 1 is longer than 1048576 bytes", false},
      {"IN is /dev/zero and OUT a device: OUT is refused first",
       [](const TemporaryDirectory& d) { fs::create_symlink("/dev/null", d.file("dev")); }, "/dev/zero dev", "dev", 2,
       "makebook: dev exists and is a character device", false},
      {"IN is a directory", [](const TemporaryDirectory& d) { fs::create_directory(d.file("dir")); }, "dir book.dat",
       "book.dat", 2, "makebook: cannot read the games dir: it is a directory", false},
      {"IN is missing", noPreparation, "missing.txt book.dat", "book.dat", 2,
       "makebook: cannot read the games missing.txt (No such file or directory)", false},
  };
  for (const MakebookCase& row : cases) {
    SCOPED_TRACE(row.label);
    TemporaryDirectory directory;
    writeFile(directory.file("games.txt"), GAMES);
    row.prepare(directory);
    const std::vector<std::string> unwatched = {"stderr.txt", row.bookWritten ? row.out : ""};
    const std::map<std::string, std::string> before = snapshotAll(directory, unwatched);

    const ToolRun run = runMakebook(directory, row.arguments);
    EXPECT_EQ(run.status, row.status) << run.errors;
    EXPECT_NE(run.errors.find(row.told), std::string::npos) << run.errors;
    // Nothing else changed, IN least of all, and no temporary file is left.
    EXPECT_EQ(snapshotAll(directory, unwatched), before);
    EXPECT_EQ(readFile(directory.file("games.txt")), GAMES);
    if (row.bookWritten) {
      EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(directory.file(row.out))));
      EXPECT_EQ(firstMoves(directory.file(row.out)), (std::map<std::string, int>{{"7g7f", 1}, {"2g2f", 1}}));
    }
  }
}

TEST(Makebook, RefusesWrongArgumentCountsWithItsUsage) {
  for (const char* arguments : {"", "games.txt", "games.txt book.dat extra"}) {
    SCOPED_TRACE(arguments);
    TemporaryDirectory directory;
    writeFile(directory.file("games.txt"), GAMES);
    const ToolRun run = runMakebook(directory, arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.errors.rfind("usage: makebook IN OUT\n", 0), 0u) << run.errors;
    EXPECT_FALSE(fileExists(directory.file("book.dat")));
  }
}

}  // namespace
}  // namespace zuk::test

// A damaged data file in the library's home ends "isready" without "readyok": the engine says
// which file is damaged and how, on standard error and once to the GUI, and exits with status 2
// instead of playing on wrong data or crashing. Each row makes one change to a copy of the
// generated data. Files that are no regular files or too large for their format have their own
// table (special_file_test.cc).
#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <functional>
#include <sstream>

namespace zuk::test {
namespace {

namespace fs = boost::filesystem;

// Reads the whole file and writes it back with `text` after it, so appending the file's own
// content, as some rows do, leaves that content twice in a row.
void append(const std::string& path, const std::string& text) { writeFile(path, readFile(path) + text); }

// Replaces the word (a run of non-blank characters) that begins at the first or last place.
void replaceFirstWord(const std::string& path, const std::string& word) {
  std::string text = readFile(path);
  // The word runs from the first non-blank byte up to the next blank or, when none follows, to the
  // end of the text; for a file beginning "12 -5\n", writing "70000" gives "70000 -5\n".
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  text.replace(start, text.find_first_of(" \t\r\n", start) - start, word);
  writeFile(path, text);
}
// Replaces the word at `index` (counting from 0).
void replaceWordAt(const std::string& path, std::size_t index, const std::string& word) {
  std::string text = readFile(path);
  // Each pass jumps from the start of a word to the blank after it and on to the next non-blank
  // byte; for "a b c d" and index 2, start goes 0, 2, 4, so "c" is the word replaced.
  std::size_t start = text.find_first_not_of(" \t\r\n");
  for (std::size_t i = 0; i < index; ++i)
    start = text.find_first_not_of(" \t\r\n", text.find_first_of(" \t\r\n", start));
  text.replace(start, text.find_first_of(" \t\r\n", start) - start, word);
  writeFile(path, text);
}
void replaceLastWord(const std::string& path, const std::string& word) {
  std::string text = readFile(path);
  // `end` is one past the last non-blank byte and `start` one past the blank before it, so
  // trailing blanks and the final newline stay; for "1 2 3\n" end is 5 and start 4. With an empty
  // word, as in "one number short", only the number goes and the blank before it remains. In a
  // text of one word, npos + 1 wraps to 0 and the whole word is replaced.
  const std::size_t end = text.find_last_not_of(" \t\r\n") + 1;
  const std::size_t start = text.find_last_of(" \t\r\n", end - 1) + 1;
  text.replace(start, end - start, word);
  writeFile(path, text);
}

// Replaces field `field` (0 = the name) of the statistics record of `name`.
void replaceStatistic(const std::string& path, const std::string& name, int field, const std::string& value) {
  // Every line is split on blanks and rejoined with single spaces and a "\n", so the whole file
  // comes back in that form, not only the changed record. `field` has to be below the record's
  // word count.
  std::string out;
  for (const std::string& line : splitLines(readFile(path))) {
    std::vector<std::string> words;
    std::istringstream is(line);
    for (std::string word; is >> word;) words.push_back(word);
    // Only a line whose first word equals `name` exactly is changed; with "Check" and field 1, the
    // second word of the Check record becomes the new value.
    if (!words.empty() && words[0] == name) words[static_cast<std::size_t>(field)] = value;
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    out += joined + "\n";
  }
  writeFile(path, out);
}

// One table row: which file to damage, how, and the text expected after "<path>: " in the engine's
// message.
struct DamageRow {
  const char* label;
  const char* file;  // under the home's "data" directory
  // Called with the full path of the world's own copy, before the engine is run.
  std::function<void(const std::string& path)> damage;
  const char* reason;  // "" when the home stays usable
};

// Lets gtest print a row by its label instead of falling back to the struct's raw bytes, which
// include the std::function.
void PrintTo(const DamageRow& row, std::ostream* os) { *os << row.label; }

class DamagedHomeTest : public ::testing::TestWithParam<DamageRow> {};

TEST_P(DamagedHomeTest, IsreadyNamesTheFileAndTheReasonAndEndsTheEngine) {
  const DamageRow& row = GetParam();
  // A fresh world per row copies the shared generated data, so each row damages only its own copy.
  EngineWorld world(enginePath());
  const std::string data = world.file("home/data");
  const std::string path = data + "/" + row.file;
  row.damage(path);

  // The input goes on past "isready" to a search and "quit": the unchanged row must play through
  // them, while a damaged row must end at "isready" before any of them is answered.
  const EngineRun run = world.run("usi\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\nquit\n");
  // Counts lines that are exactly "readyok"; the count is cast to size_t to compare with the
  // unsigned literals below.
  const std::size_t readyok = static_cast<std::size_t>(std::count(run.lines.begin(), run.lines.end(), "readyok"));
  // An empty reason marks the row whose data is left whole.
  if (*row.reason == '\0') {
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readyok, 1u);
    // Nothing but the missing book is told. The "quit" right behind the "go" may reach the search
    // player before its search has begun, which it says on a line of its own: a matter of timing,
    // not of the data.
    std::string told;
    // rfind(prefix, 0) == 0 is a prefix test; every line not starting with the timing message is
    // kept.
    for (const std::string& line : splitLines(run.errors))
      if (line.rfind("SearchPlayer not searching ", 0) != 0) told += line + "\n";
    // This world has no book installed, so exactly this one line is expected, naming the book's
    // path under the world's own data directory.
    EXPECT_EQ(told, "no opening book at " + data + "/joseki.dat: playing without the book\n");
    return;
  }
  // ASSERT ends the test here on any other status and prints the engine's standard error, where
  // the reason would appear.
  ASSERT_EQ(run.status, 2) << run.errors;
  EXPECT_EQ(readyok, 0u);
  // The message carries the damaged file's full path followed by the row's reason, e.g.
  // ".../home/data/rating/Check.txt: more than the 32 numbers expected".
  const std::string told = path + ": " + row.reason;
  // Guards the call to back() below.
  ASSERT_FALSE(run.lines.empty());
  const std::string& last = run.lines.back();
  // The last output line must be the failure report, so nothing after "isready" (position, go,
  // quit) produced a line.
  EXPECT_EQ(last.rfind("info string command failed: isready: ", 0), 0u) << last;
  EXPECT_NE(last.find(told), std::string::npos) << last;
  // Exactly one "info string" line in the whole run: the reason reaches the GUI once and nothing
  // else is told there.
  EXPECT_EQ(std::count_if(run.lines.begin(), run.lines.end(),
                          [](const std::string& line) { return line.rfind("info string", 0) == 0; }),
            1);
  // The same path and reason must also appear on standard error.
  EXPECT_NE(run.errors.find(told), std::string::npos) << run.errors;
  // No path under /usr/local/share may appear in the errors: only the world's own home is named.
  EXPECT_EQ(run.errors.find("/usr/local/share"), std::string::npos) << run.errors;
}

// These texts are shared because different damages give the same message: one number more and the
// content twice both exceed the expected count.
const char* const MORE_WEIGHTS = "more than the 4227872 integers expected";
// Records are counted from 1 and shown with their first word in brackets, so an extra "0" line is
// record 62 named "0".
const char* const MORE_RECORDS = "record 62 (0): more than the 61 records expected, one for each group";
// A file that cannot be opened is named with the system's reason.
const char* const NO_FILE = "the file cannot be read (No such file or directory)";
// A link loop is reported with the system's own text for it, distinct from the missing-file text.
const char* const LINK_LOOP = "the file cannot be read (Too many levels of symbolic links)";

// Puts a link to the name beside the file in its place.
std::function<void(const std::string&)> linkTo(const std::string& name) {
  // The link target is a name in the file's own directory; the file is removed first because
  // create_symlink fails when the path already exists. When the target does not exist, the link
  // dangles and opening it gives NO_FILE, as the rows below expect.
  return [name](const std::string& p) {
    fs::remove(p);
    fs::create_symlink(fs::path(p).parent_path() / name, p);
  };
}
void linkToItself(const std::string& p) {
  // Removing the file and linking the path to itself makes every open follow the link back to
  // itself until the system gives up, which gives LINK_LOOP.
  fs::remove(p);
  fs::create_symlink(p, p);
}
// The progress file's counterpart of MORE_WEIGHTS, shared by its two rows.
const char* const MORE_PROGRESS = "more than the 26275 integers expected";

// Rows are named by index because labels hold blanks and colons, which gtest test names cannot;
// PrintTo still shows the label. Each row changes one thing, and the expected reason names the
// problem the engine meets, e.g. a second "Capture" record is reported as record 2 after record 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, DamagedHomeTest,
    ::testing::Values(DamageRow{"unchanged", "test-eval.txt", [](const std::string&) {}, ""},
                      // The learned evaluation's weights.
                      DamageRow{"weights: a number more", "test-eval.txt",
                                [](const std::string& p) { append(p, "0\n"); }, MORE_WEIGHTS},
                      DamageRow{"weights: the content twice", "test-eval.txt",
                                [](const std::string& p) { append(p, readFile(p)); }, MORE_WEIGHTS},
                      DamageRow{"weights: one number short", "test-eval.txt",
                                [](const std::string& p) { replaceLastWord(p, ""); },
                                "the file ends after 4227871 integers"},
                      DamageRow{"weights: 70000 first", "test-eval.txt",
                                [](const std::string& p) { replaceFirstWord(p, "70000"); },
                                "integer 0 (counting from 0) is outside -32768..32767"},
                      // The piece values come first, the pawn's at its type's place: 10.
                      DamageRow{"weights: a pawn worth nothing", "test-eval.txt",
                                [](const std::string& p) { replaceWordAt(p, 10, "0"); },
                                "a pawn is worth 0 more to BLACK than to WHITE at the progress maximum 32: the "
                                "searches need a positive pawn value"},
                      DamageRow{"weights: a pawn worth less than nothing", "test-eval.txt",
                                [](const std::string& p) { replaceWordAt(p, 10, "-100"); },
                                "a pawn is worth -200 more to BLACK than to WHITE at the progress maximum 32: the "
                                "searches need a positive pawn value"},
                      DamageRow{"weights: -32769 last", "test-eval.txt",
                                [](const std::string& p) { replaceLastWord(p, "-32769"); },
                                "integer 4227871 (counting from 0) is outside -32768..32767"},
                      DamageRow{"weights: 1e300 first", "test-eval.txt",
                                [](const std::string& p) { replaceFirstWord(p, "1e300"); },
                                "integer 1 (counting from 0) is not a number"},
                      DamageRow{"weights: missing beside the progress file", "test-eval.txt",
                                [](const std::string& p) { fs::remove(p); }, NO_FILE},
                      DamageRow{"weights: a link that leads nowhere", "test-eval.txt", linkTo("nowhere.txt"), NO_FILE},
                      // The progress weights.
                      DamageRow{"progress: a number more", "test-progress.txt",
                                [](const std::string& p) { append(p, "5\n"); }, MORE_PROGRESS},
                      DamageRow{"progress: the content twice", "test-progress.txt",
                                [](const std::string& p) { append(p, readFile(p)); }, MORE_PROGRESS},
                      DamageRow{"progress: a maximum of 1", "test-progress.txt",
                                [](const std::string& p) { replaceLastWord(p, "1"); },
                                "the progress maximum 1 is below 2"},
                      DamageRow{"progress: a maximum that turns scores round", "test-progress.txt",
                                [](const std::string& p) { replaceLastWord(p, "2147483647"); },
                                "the progress maximum 2147483647 is too large for the piece values"},
                      DamageRow{"progress: missing beside the weights", "test-progress.txt",
                                [](const std::string& p) { fs::remove(p); }, NO_FILE},
                      DamageRow{"progress: a link to itself", "test-progress.txt", linkToItself, LINK_LOOP},
                      // The move-rating model.
                      DamageRow{"rating: a group file with a number more",
                                "rating/Check.txt", [](const std::string& p) { append(p, "1\n"); },
                                "more than the 32 numbers expected"},
                      DamageRow{"rating: a weight of 1e300",
                                "rating/Check.txt", [](const std::string& p) { replaceFirstWord(p, "1e300"); },
                                "number 0 (counting from 0) rates 120000, beyond the 16-bit rating of a move"},
                      DamageRow{"rating: a weight that is no number",
                                "rating/Check.txt", [](const std::string& p) { replaceFirstWord(p, "x"); },
                                "number 0 (counting from 0) is not a number"},
                      DamageRow{"rating: a group file missing",
                                "rating/Check.txt", [](const std::string& p) { fs::remove(p); }, NO_FILE},
                      DamageRow{"rating: a group file that links to itself",
                                "rating/Check.txt", linkToItself, LINK_LOOP},
                      DamageRow{"statistics: missing", "rating/statistics.txt",
                                [](const std::string& p) { fs::remove(p); }, NO_FILE},
                      DamageRow{"statistics: a link that leads nowhere", "rating/statistics.txt", linkTo("nowhere.txt"),
                                NO_FILE},
                      // One record for each of the 61 groups, and nothing after them.
                      DamageRow{"statistics: a record of a group nobody has first", "rating/statistics.txt",
                                [](const std::string& p) { writeFile(p, "NoSuchGroup 0 100 0 0 1\n" + readFile(p)); },
                                "record 1 (NoSuchGroup): no group has this name"},
                      DamageRow{"statistics: a record of a group nobody has last", "rating/statistics.txt",
                                [](const std::string& p) { append(p, "NoSuchGroup 0 100 0 0 1\n"); },
                                "record 62 (NoSuchGroup): more than the 61 records expected, one for each group"},
                      DamageRow{"statistics: the first record twice", "rating/statistics.txt",
                                [](const std::string& p) {
                                  // The first line, newline included, is put in front of the whole
                                  // text, so the first record appears as record 1 and again as
                                  // record 2.
                                  const std::string text = readFile(p);
                                  writeFile(p, text.substr(0, text.find('\n') + 1) + text);
                                },
                                "record 2 (Capture): a second record for this group, after record 1"},
                      DamageRow{"statistics: the content twice", "rating/statistics.txt",
                                [](const std::string& p) { append(p, readFile(p)); },
                                "record 62 (Capture): a second record for this group, after record 1"},
                      DamageRow{"statistics: one 0 line more", "rating/statistics.txt",
                                [](const std::string& p) { append(p, "0\n"); }, MORE_RECORDS},
                      DamageRow{"statistics: six 0 lines more", "rating/statistics.txt",
                                [](const std::string& p) { append(p, "0\n0\n0\n0\n0\n0\n"); }, MORE_RECORDS},
                      DamageRow{"statistics: without the first record", "rating/statistics.txt",
                                [](const std::string& p) {
                                  // Everything up to and including the first newline is dropped,
                                  // so the file starts at what was the second record.
                                  const std::string text = readFile(p);
                                  writeFile(p, text.substr(text.find('\n') + 1));
                                },
                                "no record for Capture"},
                      DamageRow{"statistics: an average of 1e300", "rating/statistics.txt",
                                [](const std::string& p) { replaceStatistic(p, "Check", 1, "1e300"); },
                                "record 12 (Check): average 1e300 is outside -32768..32767"},
                      DamageRow{"statistics: a deviation of -1000", "rating/statistics.txt",
                                [](const std::string& p) { replaceStatistic(p, "Capture", 2, "-1000"); },
                                "record 1 (Capture): deviation -1000 is outside 0..32767"},
                      DamageRow{"statistics: a frequency of 1e300", "rating/statistics.txt",
                                [](const std::string& p) { replaceStatistic(p, "Check", 5, "1e300"); },
                                "record 12 (Check): frequency 1e300 is outside 0..1"}),
    [](const ::testing::TestParamInfo<DamageRow>& row) { return "row" + std::to_string(row.index); });

}  // namespace
}  // namespace zuk::test

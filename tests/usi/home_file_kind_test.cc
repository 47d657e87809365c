// A file of the library's home that is not a regular file (a FIFO, whose opening for reading
// would wait for a writer for good; a directory) or that is larger than its format can hold (a
// sparse file of 3 GiB, never really written) is refused before it is read: each loader the
// engine runs names the file and the reason, "isready" ends the engine with status 2 as for any
// damaged file, and a refused opening book leaves the engine playing without it. One table over
// every file the engine loads and every kind of special file.
#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>

namespace zuk::test {
namespace {

namespace fs = boost::filesystem;

// A file too large is 3 GiB, past every bound but the book's; 1 TiB passes the book's too.
enum class Special { Fifo, TooLarge, FarTooLarge, Directory };

// Puts the special file at the path, in place of whatever is there.
void makeSpecial(const std::string& path, Special kind) {
  fs::remove_all(path);
  switch (kind) {
    case Special::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; return;
    case Special::TooLarge:
    case Special::FarTooLarge:
      // Sparse: the size is set, no byte is written.
      writeFile(path, "");
      fs::resize_file(path, kind == Special::TooLarge ? std::uintmax_t{3} << 30 : std::uintmax_t{1} << 40);
      return;
    case Special::Directory: fs::create_directory(path); return;
  }
}

struct SpecialFileRow {
  const char* label;
  const char* file;  // under the home's "data" directory
  Special kind;
  bool book;           // the opening book: the engine plays on without it
  const char* reason;  // after "<path>: "
};

void PrintTo(const SpecialFileRow& row, std::ostream* os) { *os << row.label; }

std::size_t countStartingWith(const std::vector<std::string>& lines, const std::string& start) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.rfind(start, 0) == 0; }));
}

class SpecialFileTest : public ::testing::TestWithParam<SpecialFileRow> {};

TEST_P(SpecialFileTest, IsRefusedWithTheFileAndTheReasonAndQuitStillEndsTheEngine) {
  const SpecialFileRow& row = GetParam();
  EngineWorld world(enginePath());
  const std::string path = world.file("home/data/" + std::string(row.file));
  makeSpecial(path, row.kind);
  const std::string told = path + ": " + row.reason;

  const EngineRun run = world.run("usi\nisready\nposition startpos\ngo btime 0 wtime 0 byoyomi 100\nquit\n");
  ASSERT_TRUE(run.status) << "the engine did not end:\n" << run.errors;
  if (row.book) {
    EXPECT_EQ(*run.status, 0) << run.errors;
    EXPECT_EQ(countStartingWith(run.lines, "readyok"), 1u);
    EXPECT_EQ(countStartingWith(run.lines, "bestmove "), 1u) << "the engine plays without the book";
    const std::string notice = "opening book not usable (WeightedBook: " + told + "): playing without the book";
    EXPECT_EQ(std::count(run.lines.begin(), run.lines.end(), "info string " + notice), 1) << notice;
    EXPECT_NE(run.errors.find(notice), std::string::npos) << run.errors;
    return;
  }
  EXPECT_EQ(*run.status, 2) << run.errors;
  EXPECT_EQ(countStartingWith(run.lines, "readyok"), 0u);
  EXPECT_EQ(countStartingWith(run.lines, "bestmove"), 0u);
  ASSERT_FALSE(run.lines.empty());
  const std::string& last = run.lines.back();
  EXPECT_EQ(last.rfind("info string command failed: isready: ", 0), 0u) << last;
  EXPECT_NE(last.find(told), std::string::npos) << last << "\n" << told;
  EXPECT_NE(run.errors.find(told), std::string::npos) << run.errors;
}

// The bounds: 32 bytes an integer for the learned data (4,227,872 and 26,275 integers), 64 a
// number for a rating group's weights (Check: 32 features), two records of 512 bytes a group for
// the rating statistics (61 groups), the book's layout with counts up to 2^31 - 1 (412 GB: the
// 3 GiB file passes the bound and is refused by its header, unread but for it).
const char* const NOT_REGULAR = "not a regular file";

INSTANTIATE_TEST_SUITE_P(
    Rows, SpecialFileTest,
    ::testing::Values(
        SpecialFileRow{"weights: a FIFO", "test-eval.txt", Special::Fifo, false, NOT_REGULAR},
        SpecialFileRow{"weights: 3 GiB", "test-eval.txt", Special::TooLarge, false,
                       "the file holds 3221225472 bytes, more than the 135291904 its format can hold"},
        SpecialFileRow{"weights: a directory", "test-eval.txt", Special::Directory, false, NOT_REGULAR},
        SpecialFileRow{"progress: a FIFO", "test-progress.txt", Special::Fifo, false, NOT_REGULAR},
        SpecialFileRow{"progress: 3 GiB", "test-progress.txt", Special::TooLarge, false,
                       "the file holds 3221225472 bytes, more than the 840800 its format can hold"},
        SpecialFileRow{"progress: a directory", "test-progress.txt", Special::Directory, false, NOT_REGULAR},
        SpecialFileRow{"rating weights: a FIFO", "rating/Check.txt", Special::Fifo, false, NOT_REGULAR},
        SpecialFileRow{"rating weights: 3 GiB", "rating/Check.txt", Special::TooLarge, false,
                       "the file holds 3221225472 bytes, more than the 2048 its format can hold"},
        SpecialFileRow{"rating weights: a directory", "rating/Check.txt", Special::Directory, false, NOT_REGULAR},
        SpecialFileRow{"statistics: a FIFO", "rating/statistics.txt", Special::Fifo, false, NOT_REGULAR},
        SpecialFileRow{"statistics: 3 GiB", "rating/statistics.txt", Special::TooLarge, false,
                       "the file holds 3221225472 bytes, more than the 62464 its format can hold"},
        SpecialFileRow{"statistics: a directory", "rating/statistics.txt", Special::Directory, false, NOT_REGULAR},
        SpecialFileRow{"book: a FIFO", "joseki.dat", Special::Fifo, true, NOT_REGULAR},
        SpecialFileRow{"book: 3 GiB", "joseki.dat", Special::TooLarge, true, "state count 0 is not positive"},
        SpecialFileRow{"book: 1 TiB", "joseki.dat", Special::FarTooLarge, true,
                       "the file holds 1099511627776 bytes, more than the 412316860240 its format can hold"},
        SpecialFileRow{"book: a directory", "joseki.dat", Special::Directory, true, NOT_REGULAR}),
    [](const ::testing::TestParamInfo<SpecialFileRow>& row) { return "row" + std::to_string(row.index); });

}  // namespace
}  // namespace zuk::test

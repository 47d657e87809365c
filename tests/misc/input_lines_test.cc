// Lines of an input read in blocks: whole lines in order whatever the blocks, a line past its
// bound refused with its start and length and its rest skipped, and a reader ahead on its own
// thread that shows what has come while the lines are not yet taken.
#include "misc/input_lines.h"

#include "core/platform.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zuk::misc {
namespace {

using namespace std::chrono_literals;
using Kind = InputLine::Kind;

// A pipe whose ends are closed with the object (the reading end unless handed on).
struct TestPipe {
  int readEnd = -1;
  int writeEnd = -1;
  TestPipe() {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot create a pipe");
    readEnd = ends[0];
    writeEnd = ends[1];
  }
  ~TestPipe() {
    closeWriteEnd();
    if (readEnd >= 0) ::close(readEnd);
  }
  void write(const std::string& text) const { ASSERT_TRUE(writeAll(writeEnd, text.data(), text.size())); }
  void closeWriteEnd() {
    if (writeEnd >= 0) ::close(writeEnd);
    writeEnd = -1;
  }
  int handOnReadEnd() { return std::exchange(readEnd, -1); }
};

// What the reader should hand on: a line's kind, its text, and (for a line too long) its length.
struct Expected {
  Kind kind;
  std::string text;
  std::uint64_t length = 0;
};

struct ReaderRow {
  const char* label;
  std::vector<std::string> pieces;  // written one by one, a read each at most
  std::size_t longestLine;
  std::vector<Expected> lines;  // the End that follows is checked for every row
};

void PrintTo(const ReaderRow& row, std::ostream* os) { *os << row.label; }

class LineReaderTest : public ::testing::TestWithParam<ReaderRow> {};

TEST_P(LineReaderTest, HandsOnWholeLinesAndRefusesLongOnes) {
  const ReaderRow& row = GetParam();
  TestPipe pipe;
  // The pieces go in from a thread of their own: a piece larger than the pipe waits for the reader.
  std::thread writer([&] {
    for (const std::string& piece : row.pieces) {
      pipe.write(piece);
      std::this_thread::sleep_for(1ms);
    }
    pipe.closeWriteEnd();
  });
  LineReader reader(pipe.readEnd, row.longestLine);
  std::vector<InputLine> got;
  for (InputLine line = reader.next(); line.kind != Kind::End; line = reader.next()) got.push_back(line);
  writer.join();
  ASSERT_EQ(got.size(), row.lines.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, row.lines[i].kind);
    EXPECT_EQ(got[i].text, row.lines[i].text);
    if (row.lines[i].kind == Kind::TooLong) {
      EXPECT_EQ(got[i].length, row.lines[i].length);
    }
  }
  EXPECT_EQ(reader.next().kind, Kind::End) << "the end stays";
}

const std::string Block(LineReader::BlockBytes, 'b');

INSTANTIATE_TEST_SUITE_P(
    Rows, LineReaderTest,
    ::testing::Values(
        ReaderRow{"lines in one block", {"usi\nisready\n"}, 100, {{Kind::Line, "usi"}, {Kind::Line, "isready"}}},
        ReaderRow{"nothing", {}, 100, {}},
        ReaderRow{"empty lines and a carriage return kept", {"\n\r\n"}, 100, {{Kind::Line, ""}, {Kind::Line, "\r"}}},
        ReaderRow{"a last line without its line feed", {"go\nquit"}, 100, {{Kind::Line, "go"}, {Kind::Line, "quit"}}},
        ReaderRow{"a line cut across reads",
                  {"is", "re", "ady\nq", "uit\n"},
                  100,
                  {{Kind::Line, "isready"}, {Kind::Line, "quit"}}},
        ReaderRow{"a line of the bound is whole", {"abcd\n"}, 4, {{Kind::Line, "abcd"}}},
        ReaderRow{"one byte past the bound", {"abcde\nxy\n"}, 4, {{Kind::TooLong, "abcde", 5}, {Kind::Line, "xy"}}},
        ReaderRow{"past the bound across reads",
                  {"abc", "de", "f\nxy\n"},
                  4,
                  {{Kind::TooLong, "abcdef", 6}, {Kind::Line, "xy"}}},
        // Of a long line only its first bytes are kept, however many blocks it spans.
        ReaderRow{"a line of many blocks",
                  {Block, Block, Block + "\nquit\n"},
                  100,
                  {{Kind::TooLong, std::string(LineReader::KeptBytesOfALongLine, 'b'), 3 * LineReader::BlockBytes},
                   {Kind::Line, "quit"}}},
        ReaderRow{"a long last line without its line feed",
                  {Block},
                  100,
                  {{Kind::TooLong, std::string(LineReader::KeptBytesOfALongLine, 'b'), LineReader::BlockBytes}}},
        // A byte-order mark that opens the input is dropped, even cut across reads; on a later
        // line it is the line's bytes, for its reader to refuse.
        ReaderRow{"a mark before the first line",
                  {"\xef\xbb\xbfusi\n\xef\xbb\xbfisready\n"},
                  100,
                  {{Kind::Line, "usi"}, {Kind::Line, "\xef\xbb\xbfisready"}}},
        ReaderRow{"a mark cut across reads", {"\xef", "\xbb", "\xbfusi\n"}, 100, {{Kind::Line, "usi"}}},
        ReaderRow{
            "a mark alone on the first line", {"\xef\xbb\xbf\nusi\n"}, 100, {{Kind::Line, ""}, {Kind::Line, "usi"}}},
        ReaderRow{"a mark after a blank", {" \xef\xbb\xbfusi\n"}, 100, {{Kind::Line, " \xef\xbb\xbfusi"}}},
        ReaderRow{"a mark before a first line too long",
                  {"\xef\xbb\xbf" + Block + "\nquit\n"},
                  100,
                  {{Kind::TooLong, std::string(LineReader::KeptBytesOfALongLine - 3, 'b'), LineReader::BlockBytes},
                   {Kind::Line, "quit"}}}),
    [](const ::testing::TestParamInfo<ReaderRow>& row) { return "row" + std::to_string(row.index); });

// A file of 256 MiB without a line end (sparse: never written) is one line, refused with its
// length; the line after it is read. The reader holds a block and the bound, never the line.
TEST(LineReaderTest, AHugeLineIsSkippedUnkept) {
  zuk::test::TemporaryDirectory directory;
  const std::string path = directory.file("huge");
  zuk::test::writeFile(path, "");
  constexpr std::uint64_t Huge = std::uint64_t{256} << 20;
  boost::filesystem::resize_file(path, Huge);
  {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    ASSERT_TRUE(writeAll(descriptor, "\nquit\n", 6));
    ::close(descriptor);
  }
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  LineReader reader(descriptor, 1 << 20);
  const InputLine huge = reader.next();
  EXPECT_EQ(huge.kind, Kind::TooLong);
  EXPECT_EQ(huge.length, Huge);
  EXPECT_EQ(huge.text, std::string(LineReader::KeptBytesOfALongLine, '\0'));
  const InputLine quit = reader.next();
  EXPECT_EQ(quit.kind, Kind::Line);
  EXPECT_EQ(quit.text, "quit");
  EXPECT_EQ(reader.next().kind, Kind::End);
  ::close(descriptor);
}

// A descriptor set not to block (by the process that shares it) has no input yet: the reader
// waits for it instead of taking the pause for the end.
TEST(LineReaderTest, WaitsOnADescriptorThatDoesNotBlock) {
  TestPipe pipe;
  ::fcntl(pipe.readEnd, F_SETFL, ::fcntl(pipe.readEnd, F_GETFL) | O_NONBLOCK);
  LineReader reader(pipe.readEnd, 100);
  auto line = std::async(std::launch::async, [&] { return reader.next(); });
  std::this_thread::sleep_for(50ms);
  pipe.write("usi\n");
  ASSERT_EQ(line.wait_for(10s), std::future_status::ready);
  const InputLine got = line.get();
  EXPECT_EQ(got.kind, Kind::Line);
  EXPECT_EQ(got.text, "usi");
}

bool isQuit(const std::string& line) { return line == "quit"; }

// Lines read ahead are handed on in order; what came after a mark is seen before it is taken,
// what came before it is not; the end repeats.
TEST(InputLinesTest, ShowsWhatCameAfterAMark) {
  TestPipe pipe;
  InputLines lines(pipe.handOnReadEnd(), 100);
  pipe.write("quit\nisready\n");
  const InputLine first = lines.next();
  EXPECT_EQ(first.text, "quit");
  // "isready" may still be on its way: wait for it to be read.
  EXPECT_TRUE(lines.waitForLineOrEnd(
      0, [](const std::string& line) { return line == "isready"; }, 10s));
  const std::uint64_t mark = lines.linesCome();
  EXPECT_EQ(mark, 2u);
  EXPECT_FALSE(lines.cameSince(0, isQuit)) << "the quit was taken";
  // Behind the lines taken, every line still queued came, "isready" too, though it was read first.
  EXPECT_EQ(lines.linesTaken(), 1u);
  EXPECT_TRUE(lines.cameSince(lines.linesTaken(), [](const std::string& line) { return line == "isready"; }));
  pipe.write("stop\n");
  EXPECT_FALSE(lines.waitForLineOrEnd(mark, isQuit, 50ms));
  pipe.write("quit\n");
  EXPECT_TRUE(lines.waitForLineOrEnd(mark, isQuit, 10s));
  EXPECT_TRUE(lines.cameSince(mark, isQuit));
  EXPECT_FALSE(lines.cameSince(mark + 2, isQuit)) << "nothing came after the quit";
  for (const char* expected : {"isready", "stop", "quit"}) EXPECT_EQ(lines.next().text, expected);
  EXPECT_FALSE(lines.cameSince(mark, isQuit)) << "the quit was taken";
  EXPECT_EQ(lines.linesTaken(), 4u);
  pipe.closeWriteEnd();
  EXPECT_EQ(lines.next().kind, Kind::End);
  EXPECT_EQ(lines.next().kind, Kind::End);
}

// A line carries the time its reader took it in, not the time it is taken from the queue: a "go"
// whose taker was held off its processor is timed from when it came.
TEST(InputLinesTest, ALineKnowsWhenItWasRead) {
  TestPipe pipe;
  InputLines lines(pipe.handOnReadEnd(), 100);
  const std::int64_t beforeWrite = steadyMilliseconds();
  pipe.write("go byoyomi 100\n");
  ASSERT_TRUE(lines.waitForLineOrEnd(
      0, [](const std::string& line) { return line.rfind("go", 0) == 0; }, 60s));
  const std::int64_t queued = steadyMilliseconds();
  std::this_thread::sleep_for(30ms);
  const InputLine line = lines.next();
  EXPECT_EQ(line.text, "go byoyomi 100");
  EXPECT_GE(line.readAt, beforeWrite);
  EXPECT_LE(line.readAt, queued) << "timed when it was taken, not when it was read";
  pipe.closeWriteEnd();
}

// The watch sees each line and the end on the reader's thread as they are read, in order, while
// the lines ahead of them are not yet taken.
TEST(InputLinesTest, TheWatchSeesEachLineAsItIsRead) {
  struct Seen {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    bool ended = false;
  };
  const auto seen = std::make_shared<Seen>();
  TestPipe pipe;
  InputLines lines(pipe.handOnReadEnd(), 100, [seen](const InputLine& line) {
    std::lock_guard<std::mutex> lock(seen->mutex);
    if (line.kind == Kind::End) seen->ended = true;
    if (line.kind == Kind::Line) seen->lines.push_back(line.text);
    seen->changed.notify_all();
  });
  pipe.write("isready\nsleep\n");
  pipe.write("quit\n");
  pipe.closeWriteEnd();
  {
    std::unique_lock<std::mutex> lock(seen->mutex);
    ASSERT_TRUE(seen->changed.wait_for(lock, 10s, [&] { return seen->ended; })) << "the end was not seen";
    EXPECT_EQ(seen->lines, (std::vector<std::string>{"isready", "sleep", "quit"}));
  }
  for (const char* expected : {"isready", "sleep", "quit"}) EXPECT_EQ(lines.next().text, expected);
  EXPECT_EQ(lines.next().kind, Kind::End);
}

// Each line knows where its bytes lie in the input, its line feed (and a byte-order mark before
// the first line) included, across blocks and to a last line without a line feed: the next line
// begins where one ends, whatever the reads.
TEST(LineReaderTest, ALineKnowsWhereItLiesInTheInput) {
  TestPipe pipe;
  const std::string filler(LineReader::BlockBytes - 4, 'f');
  pipe.write("\xef\xbb\xbfusi\r\n" + filler + "\nisready\nquit");
  pipe.closeWriteEnd();
  LineReader reader(pipe.readEnd, 1 << 20);
  const std::uint64_t fillerEnd = 3 + 5 + filler.size() + 1;
  const std::vector<std::pair<std::uint64_t, std::uint64_t>> expected = {
      {0, 8}, {8, fillerEnd}, {fillerEnd, fillerEnd + 8}, {fillerEnd + 8, fillerEnd + 12}};
  for (const auto& [beginsAt, endsAt] : expected) {
    const InputLine line = reader.next();
    SCOPED_TRACE(line.text.substr(0, 10));
    EXPECT_EQ(line.beginsAt, beginsAt);
    EXPECT_EQ(line.endsAt, endsAt);
  }
  EXPECT_EQ(reader.next().kind, Kind::End);
}

// Whether anything was written past a line is known at once, whether the bytes were read ahead or
// still wait in the descriptor: nothing written, a line written and read, bytes left in a pipe the
// reader cannot take yet, and a file's rest. At the input's end all was read.
TEST(InputLinesTest, TellsWhetherAnythingWasWrittenPastALine) {
  const auto writtenPast = [](const InputLines& lines, std::uint64_t offset) {
    bool past = false;
    lines.decideAt(offset, [&](bool written) { past = written; });
    return past;
  };
  {
    TestPipe pipe;
    InputLines lines(pipe.handOnReadEnd(), 100);
    pipe.write("usi\nisready\n");
    lines.next();
    const InputLine ready = lines.next();
    EXPECT_FALSE(writtenPast(lines, ready.endsAt));
    EXPECT_TRUE(writtenPast(lines, ready.beginsAt)) << "the isready itself was written";
    pipe.write("quit\n");
    EXPECT_TRUE(writtenPast(lines, ready.endsAt)) << "a line written behind it, read or not";
    EXPECT_EQ(lines.next().text, "quit");
    EXPECT_TRUE(writtenPast(lines, ready.endsAt));
    pipe.closeWriteEnd();
    EXPECT_EQ(lines.next().kind, Kind::End);
    EXPECT_TRUE(writtenPast(lines, ready.endsAt)) << "once closed, what was read counts";
  }
  {
    // Bytes not yet read count as written: a reader busy elsewhere has not taken them.
    TestPipe pipe;
    CountedReads reads(pipe.readEnd);
    const auto past = [&](std::uint64_t offset) {
      bool written = false;
      reads.decideAt(offset, [&](bool answer) { written = answer; });
      return written;
    };
    EXPECT_FALSE(past(0));
    pipe.write("usi\n");
    EXPECT_TRUE(past(0)) << "waiting in the pipe";
    char block[16];
    ASSERT_EQ(reads.read(block, sizeof block), 4);
    EXPECT_FALSE(past(4));
    EXPECT_TRUE(past(3));
  }
  {
    const test::TemporaryDirectory directory;
    const std::string name = directory.file("session.txt");
    test::writeFile(name, "isready\nquit\n");
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(descriptor, 0);
    InputLines lines(descriptor, 100);
    const InputLine ready = lines.next();
    EXPECT_TRUE(writtenPast(lines, ready.endsAt)) << "the file's rest was written";
    EXPECT_EQ(lines.next().text, "quit");
    EXPECT_FALSE(writtenPast(lines, lines.next().endsAt)) << "nothing past the file's end";
  }
}

// A reader whose owner is gone stops at its next line and closes the descriptor: the writer's
// end then finds no reader.
TEST(InputLinesTest, AReaderLeftBehindStopsAtItsNextLine) {
  // A write to a pipe without a reader must fail, not end the test program.
  ::signal(SIGPIPE, SIG_IGN);
  TestPipe pipe;
  { InputLines lines(pipe.handOnReadEnd(), 100); }
  pipe.write("usi\n");
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  bool closed = false;
  while (!closed && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    closed = ::write(pipe.writeEnd, "x\n", 2) < 0;
  }
  EXPECT_TRUE(closed) << "the reader still holds the pipe";
}

}  // namespace
}  // namespace zuk::misc

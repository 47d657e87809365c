#include "core/platform.h"

#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

namespace zuk {
namespace {

TEST(PlatformTest, MachineReadingsArePositive) {
  EXPECT_GT(misc::processorCount(), 0);
  EXPECT_GT(misc::totalPhysicalMemoryBytes(), 0u);
  EXPECT_GT(misc::residentMemoryBytes(), 0u);
  EXPECT_LT(misc::residentMemoryBytes(), misc::totalPhysicalMemoryBytes());
}

TEST(PlatformTest, ResidentMemoryGrowsWhenALargeBlockIsTouched) {
  constexpr std::size_t BlockBytes = std::size_t{128} << 20;
  const std::size_t before = misc::residentMemoryBytes();
  std::unique_ptr<char[]> block(new char[BlockBytes]);
  std::memset(block.get(), 0x5a, BlockBytes);
  const std::size_t after = misc::residentMemoryBytes();
  // Keep the writes observable so that they cannot be optimised away.
  volatile char sink = block[BlockBytes / 2];
  (void)sink;
  EXPECT_GE(after, before + BlockBytes / 2) << "before " << before << " after " << after;
}

TEST(PlatformTest, NowMillisecondsIsTheWallClockInMilliseconds) {
  const auto system =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  const std::int64_t now = misc::nowMilliseconds();
  EXPECT_NEAR(static_cast<double>(now), static_cast<double>(system), 1000.0);
  // Far beyond what 32 bits hold: the count must not be truncated.
  EXPECT_GT(now, std::int64_t{1} << 40);
}

TEST(PlatformTest, TimeAndCycleCounterAdvance) {
  const std::int64_t startMs = misc::nowMilliseconds();
  const std::uint64_t startCycles = misc::readCycleCounter();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_GE(misc::nowMilliseconds() - startMs, 15);
  EXPECT_GT(misc::readCycleCounter(), startCycles);
}

// A home file is opened only when it is a regular file within its format's bound: anything else
// is refused with its reason before it is opened (a FIFO would wait for a writer) or read (a
// sparse file of 3 GiB costs nothing to make and must cost nothing to refuse).
TEST(BoundedFileTest, OpensRegularFilesWithinTheBoundAndRefusesEverythingElse) {
  using Refusal = misc::BoundedFile::Refusal;
  const test::TemporaryDirectory directory;
  const struct {
    const char* label;
    std::function<std::string()> make;  // the path
    std::uint64_t maxBytes;
    Refusal refusal;
    std::string reason;
  } cases[] = {
      {"within the bound",
       [&] {
         test::writeFile(directory.file("a"), "0123456789");
         return directory.file("a");
       },
       11, Refusal::None, ""},
      {"at the bound", [&] { return directory.file("a"); }, 10, Refusal::None, ""},
      {"empty",
       [&] {
         test::writeFile(directory.file("e"), "");
         return directory.file("e");
       },
       0, Refusal::None, ""},
      {"a byte over the bound", [&] { return directory.file("a"); }, 9, Refusal::TooLarge,
       "the file holds 10 bytes, more than the 9 its format can hold"},
      {"3 GiB, sparse",
       [&] {
         test::writeFile(directory.file("large"), "");
         std::filesystem::resize_file(directory.file("large"), std::uintmax_t{3} << 30);
         return directory.file("large");
       },
       std::uint64_t{1} << 20, Refusal::TooLarge,
       "the file holds 3221225472 bytes, more than the 1048576 its format can hold"},
      {"missing", [&] { return directory.file("missing"); }, 10, Refusal::Missing, "No such file or directory"},
      {"a FIFO",
       [&] {
         EXPECT_EQ(::mkfifo(directory.file("fifo").c_str(), 0644), 0);
         return directory.file("fifo");
       },
       10, Refusal::NotRegular, "not a regular file"},
      {"a directory", [&] { return directory.path(); }, 10, Refusal::NotRegular, "not a regular file"},
      {"a device", [] { return std::string("/dev/null"); }, 10, Refusal::NotRegular, "not a regular file"},
      {"a path through a file", [&] { return directory.file("a") + "/b"; }, 10, Refusal::Unopenable, "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    misc::BoundedFile file(c.make(), c.maxBytes);
    EXPECT_EQ(file.refusal(), c.refusal);
    EXPECT_EQ(file.reason(), c.reason);
    EXPECT_EQ(file.isOpen(), c.refusal == Refusal::None);
    std::string text = "left over";
    EXPECT_EQ(file.readAll(text), c.refusal == Refusal::None);
    if (c.refusal != Refusal::None) {
      EXPECT_EQ(text, "");
    }
  }
}

// A FIFO that takes the file's name between the check of the path and the opening is refused on
// what was opened, at once: the opening does not wait for a writer that never comes. Should it
// wait, the test opens the FIFO for writing to let it go, and fails.
TEST(BoundedFileTest, AFifoSwappedInBeforeTheOpeningIsRefusedWithoutWaiting) {
  const test::TemporaryDirectory directory;
  const std::string path = directory.file("swapped");
  test::writeFile(path, "0123456789");
  ASSERT_EQ(::mkfifo((path + ".fifo").c_str(), 0644), 0);
  const auto swapInTheFifo = [](const std::string& name) { std::rename((name + ".fifo").c_str(), name.c_str()); };
  auto opening = std::async(std::launch::async, [&] {
    const misc::BoundedFile file(path, 10, swapInTheFifo);
    return std::make_pair(file.refusal(), file.reason());
  });
  const bool returned = opening.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  if (!returned) {
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
  }
  ASSERT_TRUE(returned) << "the opening waited for a writer of the FIFO";
  const auto [refusal, reason] = opening.get();
  EXPECT_EQ(refusal, misc::BoundedFile::Refusal::NotRegular);
  EXPECT_EQ(reason, "not a regular file");
  struct stat status {};
  EXPECT_TRUE(::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) << "the FIFO was not swapped in";
}

TEST(BoundedFileTest, ReadsAtOffsetsAndWhole) {
  const test::TemporaryDirectory directory;
  test::writeFile(directory.file("a"), "0123456789");
  misc::BoundedFile file(directory.file("a"), 10);
  ASSERT_TRUE(file.isOpen());
  EXPECT_EQ(file.size(), 10u);
  char buffer[8] = {};
  EXPECT_EQ(file.readAt(7, buffer, sizeof buffer), 3u) << "fewer at the end";
  EXPECT_EQ(std::string(buffer, 3), "789");
  EXPECT_EQ(file.readAt(12, buffer, sizeof buffer), 0u);
  const misc::BoundedFile moved = std::move(file);
  EXPECT_FALSE(file.isOpen());  // NOLINT(bugprone-use-after-move): the moved-from file holds nothing
  EXPECT_EQ(moved.readAt(0, buffer, 4), 4u);
  EXPECT_EQ(std::string(buffer, 4), "0123");
  misc::BoundedFile again(directory.file("a"), 10);
  std::string text;
  EXPECT_TRUE(again.readAll(text));
  EXPECT_EQ(text, "0123456789");
}

// A file that grows between its opening and its reading is read as it is then while it stays
// within the bound, and refused, unread, once it has grown past it.
TEST(BoundedFileTest, AFileThatGrowsAfterItsOpeningKeepsToTheBound) {
  using Refusal = misc::BoundedFile::Refusal;
  const test::TemporaryDirectory directory;
  const struct {
    const char* label;
    std::size_t grownBy;
    bool read;
  } cases[] = {{"up to the bound", 6, true}, {"one byte past it", 7, false}, {"far past it", 100000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    test::writeFile(directory.file("growing"), "0123");
    misc::BoundedFile file(directory.file("growing"), 10);
    ASSERT_TRUE(file.isOpen());
    test::writeFile(directory.file("growing"), "0123" + std::string(c.grownBy, 'x'));
    std::string text;
    EXPECT_EQ(file.readAll(text), c.read);
    if (c.read) {
      EXPECT_EQ(text, "0123" + std::string(c.grownBy, 'x'));
    } else {
      EXPECT_EQ(text, "");
      EXPECT_EQ(file.refusal(), Refusal::TooLarge);
    }
  }
}

}  // namespace
}  // namespace zuk

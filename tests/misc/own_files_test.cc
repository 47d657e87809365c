// The files a program writes under names its user gives: a log that only ever grows by whole
// lines, refusing whatever is not a regular file without waiting on it, and a record written
// through its own descriptor to the end, whatever its name comes to lead to.
#include "misc/own_files.h"

#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace zuk::misc {
namespace {

using namespace std::chrono_literals;

enum class Place { Missing, File, Fifo, DeviceLink, Directory };

struct AppendRow {
  const char* label;
  Place place;
  const char* reason;  // empty: the line is added
};

void PrintTo(const AppendRow& row, std::ostream* os) { *os << row.label; }

const std::string Precious = "precious line\n";

// Puts the kind of file at the path.
void makePlace(const std::string& path, Place place) {
  switch (place) {
    case Place::Missing: return;
    case Place::File: zuk::test::writeFile(path, Precious); return;
    case Place::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); return;
    case Place::DeviceLink: ASSERT_EQ(::symlink("/dev/zero", path.c_str()), 0); return;
    case Place::Directory: boost::filesystem::create_directory(path); return;
  }
}

class LineAppendFileTest : public ::testing::TestWithParam<AppendRow> {};

// Opening never waits (a FIFO without a reader would hold a blocking open for good), a file of
// another kind is refused with the reason, and a regular file keeps what it held.
TEST_P(LineAppendFileTest, AddsToARegularFileAndRefusesTheRest) {
  const AppendRow& row = GetParam();
  zuk::test::TemporaryDirectory directory;
  const std::string path = directory.file("input.log");
  makePlace(path, row.place);
  auto opened = std::async(std::launch::async, [&] {
    LineAppendFile file(path);
    const bool appended = file.append("usi");
    return std::make_pair(appended, file.reason());
  });
  ASSERT_EQ(opened.wait_for(10s), std::future_status::ready) << "the opening waits";
  const auto [appended, reason] = opened.get();
  EXPECT_EQ(reason, row.reason);
  EXPECT_EQ(appended, std::string(row.reason).empty());
  switch (row.place) {
    case Place::Missing: EXPECT_EQ(zuk::test::readFile(path), "usi\n"); break;
    case Place::File: EXPECT_EQ(zuk::test::readFile(path), Precious + "usi\n"); break;
    case Place::Fifo: EXPECT_TRUE(boost::filesystem::is_other(path)); break;
    case Place::DeviceLink: EXPECT_EQ(boost::filesystem::read_symlink(path), "/dev/zero"); break;
    case Place::Directory: EXPECT_TRUE(boost::filesystem::is_empty(path)); break;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LineAppendFileTest,
    ::testing::Values(AppendRow{"a missing file is created", Place::Missing, ""},
                      AppendRow{"an existing file is added to", Place::File, ""},
                      AppendRow{"a FIFO", Place::Fifo, "it is a FIFO, not a regular file"},
                      AppendRow{"a link to a device", Place::DeviceLink, "it is a device, not a regular file"},
                      AppendRow{"a directory", Place::Directory, "it is a directory, not a regular file"}),
    [](const ::testing::TestParamInfo<AppendRow>& row) { return "row" + std::to_string(row.index); });

// Two writers of one file, each with its own opening (as two engines sharing one log), write
// at once: every line of each comes through whole, once, after what the file held.
TEST(LineAppendFileTest, TwoWritersLoseNoLine) {
  constexpr int Lines = 200;
  zuk::test::TemporaryDirectory directory;
  const std::string path = directory.file("shared.log");
  zuk::test::writeFile(path, Precious);
  const auto write = [&](char writer) {
    LineAppendFile file(path);
    for (int i = 0; i < Lines; ++i)
      EXPECT_TRUE(file.append(std::string(1, writer) + " line " + std::to_string(i) + " " + std::string(200, writer)));
  };
  std::thread first(write, 'a');
  std::thread second(write, 'b');
  first.join();
  second.join();
  const std::vector<std::string> lines = zuk::test::splitLines(zuk::test::readFile(path));
  ASSERT_EQ(lines.size(), 2u * Lines + 1);
  EXPECT_EQ(lines[0] + "\n", Precious);
  std::map<std::string, int> seen;
  for (std::size_t i = 1; i < lines.size(); ++i) ++seen[lines[i]];
  for (char writer : {'a', 'b'})
    for (int i = 0; i < Lines; ++i)
      EXPECT_EQ(seen[std::string(1, writer) + " line " + std::to_string(i) + " " + std::string(200, writer)], 1)
          << writer << i;
}

// A record made with O_EXCL is written again from its start through its descriptor: a link put
// in its name's place meanwhile leads nowhere the record goes, and its target is kept byte for
// byte.
TEST(DescriptorStreamTest, ARestartWritesThroughItsDescriptorNotItsName) {
  zuk::test::TemporaryDirectory directory;
  const std::string path = directory.file("game.csa");
  const std::string victim = directory.file("victim.txt");
  zuk::test::writeFile(victim, Precious);
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(descriptor, 0);
  // A second way into the record's own file, for reading it once its name is gone.
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  {
    DescriptorStream stream(descriptor);
    stream << "first start, a longer text\n" << std::flush;
    ASSERT_TRUE(stream);
    boost::filesystem::remove(path);
    ASSERT_EQ(::symlink(victim.c_str(), path.c_str()), 0);
    ASSERT_TRUE(stream.restart());
    stream << "second\n" << std::flush;
    EXPECT_TRUE(stream);
  }
  EXPECT_EQ(zuk::test::readFile(victim), Precious);
  char text[64] = {};
  const ssize_t got = ::pread(reader, text, sizeof text, 0);
  ::close(reader);
  EXPECT_EQ(std::string(text, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "second\n");
}

// A device is written on at a restart (it cannot be emptied), and a stream without a descriptor
// fails every write.
TEST(DescriptorStreamTest, ADeviceIsWrittenOnAndNoDescriptorFails) {
  DescriptorStream null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  null << "header\n" << std::flush;
  EXPECT_TRUE(null.restart());
  null << "header again\n" << std::flush;
  EXPECT_TRUE(null);

  DescriptorStream none(-1);
  none << "lost\n" << std::flush;
  EXPECT_FALSE(none);
  EXPECT_FALSE(none.restart());
}

// The descriptor this process holds on the path, found through /proc: -1 when none.
int descriptorOn(const std::string& path) {
  const boost::filesystem::path file = boost::filesystem::canonical(path);
  for (const auto& entry : boost::filesystem::directory_iterator("/proc/self/fd")) {
    boost::system::error_code error;
    const boost::filesystem::path target = boost::filesystem::read_symlink(entry.path(), error);
    if (!error && target == file) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

// A write the system refuses is told with the system's reason: "No space left on device" says
// what to mend, "cannot write" alone does not. /dev/full refuses every write as a full disk does;
// the log takes only a regular file, so its descriptor is turned to /dev/full once it is open.
TEST(FullDiskTest, ALineOrARecordRefusedGivesTheSystemsReason) {
  DescriptorStream record(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  EXPECT_EQ(record.failure(), "");
  record << "header\n" << std::flush;
  EXPECT_FALSE(record);
  EXPECT_EQ(record.failure(), "No space left on device");

  DescriptorStream null(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  null << "header\n" << std::flush;
  EXPECT_EQ(null.failure(), "") << "a write taken is no failure";

  zuk::test::TemporaryDirectory directory;
  const std::string path = directory.file("input.log");
  LineAppendFile log(path);
  ASSERT_TRUE(log.isOpen()) << log.reason();
  EXPECT_TRUE(log.append("usi"));
  const int descriptor = descriptorOn(path);
  ASSERT_GE(descriptor, 0);
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  ASSERT_EQ(::dup3(full, descriptor, O_CLOEXEC), descriptor);
  ::close(full);
  EXPECT_FALSE(log.append("isready"));
  EXPECT_EQ(log.reason(), "No space left on device");
  EXPECT_EQ(zuk::test::readFile(path), "usi\n");
}

}  // namespace
}  // namespace zuk::misc

/*
 * Tests LibraryConfig's process-wide settings. The library home is the first of VELMORA_HOME and
 * ZUK_HOME that names an existing directory, else DefaultHome, and the data directory, config file
 * and opening-book paths are built from it. Thread and memory limits and their start values are
 * tested too. Home, config file and book directory are each resolved on first use and then kept,
 * so each case changes the environment and calls resetForTesting before asking again. The fixture
 * saves and unsets the four watched variables, builds a scratch tree, and restores both
 * afterwards; notices and clamping are checked through captured stderr.
 */
#include "core/library_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/filesystem.hpp>

#include "core/platform.h"
#include "support/stderr_capture.h"

namespace zuk {
namespace {

namespace fs = boost::filesystem;

// SetUp pushes saved values in this order and TearDown restores them by index, so both must walk
// this same array.
const char* const WatchedVariables[] = {"VELMORA_HOME", "ZUK_HOME", "HOME", "USERPROFILE"};
// The home expected when neither variable names a directory; it already ends with a slash.
const std::string DefaultHome = "/usr/local/share/zuk/";

// nullopt unsets the variable; any value, even an empty one, overwrites the current one.
void setEnvironment(const char* name, const std::optional<std::string>& value) {
  if (value)
    ::setenv(name, value->c_str(), 1);
  else
    ::unsetenv(name);
}

// Every case starts from an unresolved configuration with the four variables unset and a scratch
// directory holding two directories and a regular file; everything is put back afterwards.
class LibraryConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : WatchedVariables) {
      // A missing variable is kept as nullopt so that TearDown can tell an unset variable from an
      // empty one.
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name);
    }
    // Boost replaces each % with a random hex digit, giving each run its own directory.
    scratch_ = fs::temp_directory_path() / fs::unique_path("zuk-config-%%%%-%%%%-%%%%");
    fs::create_directories(scratch_ / "first");
    fs::create_directories(scratch_ / "second");
    // The temporary stream writes and closes at the end of the statement, leaving a regular file
    // for the not-a-directory cases.
    std::ofstream(path("file")) << "not a directory\n";
    // Drops any resolution left by earlier tests.
    LibraryConfig::resetForTesting();
  }

  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) setEnvironment(WatchedVariables[i], saved_[i]);
    // Resetting after the restore makes later tests resolve against the restored environment.
    LibraryConfig::resetForTesting();
    fs::remove_all(scratch_);
  }

  std::string path(const std::string& entry) const { return (scratch_ / entry).string(); }

 private:
  std::vector<std::optional<std::string>> saved_;
  fs::path scratch_;
};

// The kinds of value a home variable may hold; Directory and DirectoryWithSlash name existing
// scratch directories.
enum class Candidate { Unset, Empty, Missing, RegularFile, Directory, DirectoryWithSlash };
enum class Expected { Default, FromVelmora, FromZuk };

struct HomeCase {
  Candidate velmora;
  Candidate zuk;
  Expected expected;
};

TEST_F(LibraryConfigTest, HomeIsTheFirstVariableNamingAnExistingDirectory) {
  const HomeCase cases[] = {
      {Candidate::Unset, Candidate::Unset, Expected::Default},
      {Candidate::Directory, Candidate::Directory, Expected::FromVelmora},
      {Candidate::RegularFile, Candidate::Directory, Expected::FromZuk},
      {Candidate::Missing, Candidate::Directory, Expected::FromZuk},
      {Candidate::Empty, Candidate::Directory, Expected::FromZuk},
      {Candidate::Unset, Candidate::DirectoryWithSlash, Expected::FromZuk},
      {Candidate::DirectoryWithSlash, Candidate::Unset, Expected::FromVelmora},
      {Candidate::Missing, Candidate::Missing, Expected::Default},
      {Candidate::RegularFile, Candidate::RegularFile, Expected::Default},
      {Candidate::Empty, Candidate::Empty, Expected::Default},
  };
  // VELMORA_HOME candidates point at "first" and ZUK_HOME candidates at "second", so the resolved
  // home shows which variable won.
  const auto valueOf = [this](Candidate candidate, const std::string& directory) -> std::optional<std::string> {
    switch (candidate) {
      case Candidate::Unset: return std::nullopt;
      case Candidate::Empty: return std::string();
      case Candidate::Missing: return path("missing");
      case Candidate::RegularFile: return path("file");
      case Candidate::Directory: return path(directory);
      case Candidate::DirectoryWithSlash: return path(directory) + "/";
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const HomeCase& c = cases[i];
    const auto velmora = valueOf(c.velmora, "first");
    const auto zuk = valueOf(c.zuk, "second");
    setEnvironment("VELMORA_HOME", velmora);
    setEnvironment("ZUK_HOME", zuk);
    // Without this reset, home() would keep the first row's result for every row.
    LibraryConfig::resetForTesting();
    // Each row that expects a variable also sets it to a directory, so the dereference always has
    // a value; a trailing slash is kept as given.
    const std::string expected = c.expected == Expected::FromVelmora ? *velmora
                                 : c.expected == Expected::FromZuk   ? *zuk
                                                                     : DefaultHome;
    EXPECT_EQ(LibraryConfig::home(), expected) << "case " << i;
  }
}

TEST_F(LibraryConfigTest, DataDirectoryHasOneSlashBeforeDataWhateverTheHomeEndsWith) {
  // However many slashes end the home, exactly one separates it from "data", and an unset home
  // gives the default.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {path("first"), path("first") + "/data"},
      {path("first") + "/", path("first") + "/data"},
      {path("first") + "//", path("first") + "/data"},
      {std::nullopt, "/usr/local/share/zuk/data"},
  };
  for (const auto& [home, expected] : cases) {
    setEnvironment("VELMORA_HOME", home);
    LibraryConfig::resetForTesting();
    EXPECT_EQ(LibraryConfig::dataDirectory(), expected) << home.value_or("unset");
  }
}

TEST_F(LibraryConfigTest, HomeIsResolvedOnceAndKept) {
  setEnvironment("VELMORA_HOME", path("first"));
  // home() returns a reference to the stored string, so the same address after the environment
  // change shows nothing was resolved again.
  const std::string& first = LibraryConfig::home();
  EXPECT_EQ(first, path("first"));
  setEnvironment("VELMORA_HOME", path("second"));
  EXPECT_EQ(&LibraryConfig::home(), &first);
  EXPECT_EQ(LibraryConfig::home(), path("first"));
}

TEST_F(LibraryConfigTest, FileSystemErrorLeavesHomeUnresolvedForTheNextCall) {
  // A component longer than any file name the system allows: the test fails with an error that
  // is not "not found", which must reach the caller rather than choose another home silently.
  setEnvironment("VELMORA_HOME", path(std::string(300, 'x')));
  setEnvironment("ZUK_HOME", path("second"));
  // The error reaches the caller instead of falling back to ZUK_HOME. The home stays unresolved,
  // so the next call reads VELMORA_HOME afresh without a reset.
  EXPECT_THROW(LibraryConfig::home(), fs::filesystem_error);
  setEnvironment("VELMORA_HOME", path("first"));
  EXPECT_EQ(LibraryConfig::home(), path("first"));
}

TEST_F(LibraryConfigTest, VerboseResolutionExplainsItsChoice) {
  LibraryConfig::setVerbose(true);
  setEnvironment("VELMORA_HOME", path("file"));
  setEnvironment("ZUK_HOME", path("second"));
  test::StderrCapture capture;
  EXPECT_EQ(LibraryConfig::home(), path("second"));
  LibraryConfig::home();  // resolved already: nothing more is written
  // The choice comes first, naming the variable and the pointer width in bits, then the notice
  // about the variable that was passed over.
  EXPECT_EQ(capture.text(), "using " + path("second") + " as ZUK_HOME, word size " + std::to_string(sizeof(void*) * 8) +
                                "\nVELMORA_HOME=\"" + path("file") + "\" names no directory: using ZUK_HOME " +
                                path("second") + "\n");
}

// A variable that names no directory is said once, with its name and the home chosen instead,
// however often the home is asked for; the option file's own resolution says nothing more.
TEST_F(LibraryConfigTest, AVariableNamingNoDirectoryIsToldOnce) {
  // Each notice is the whole stderr text for four lookups. When both variables fail, their
  // complaints are joined by a semicolon before the default home is named; a usable directory or
  // two unset variables print nothing.
  const struct {
    std::optional<std::string> velmora;
    std::optional<std::string> zuk;
    std::string notice;  // "<dir>" stands for the scratch directory
  } rows[] = {
      {path("file"), std::nullopt,
       "VELMORA_HOME=\"<dir>/file\" names no directory: using the default home " + DefaultHome},
      {std::string(), path("second"), "VELMORA_HOME=\"\" names no directory: using ZUK_HOME <dir>/second"},
      {path("missing"), "",
       "VELMORA_HOME=\"<dir>/missing\" names no directory; ZUK_HOME=\"\" names no directory: using the default "
       "home " +
           DefaultHome},
      {std::nullopt, path("first"), ""},
      {std::nullopt, std::nullopt, ""},
  };
  // Strips the six characters of "/first" to get the scratch directory that replaces <dir>.
  const std::string directory = path("first").substr(0, path("first").size() - 6);
  for (const auto& row : rows) {
    setEnvironment("VELMORA_HOME", row.velmora);
    setEnvironment("ZUK_HOME", row.zuk);
    setEnvironment("HOME", std::nullopt);
    setEnvironment("USERPROFILE", std::nullopt);
    LibraryConfig::resetForTesting();
    std::string notice = row.notice;
    for (std::size_t at = notice.find("<dir>"); at != std::string::npos; at = notice.find("<dir>"))
      notice.replace(at, 5, directory);
    test::StderrCapture capture;
    // configFilePath comes first with HOME and USERPROFILE unset, so it falls back to the library
    // home. The notice still appears only once across the four calls, and homeNotice keeps it
    // without the newline.
    LibraryConfig::configFilePath();
    LibraryConfig::home();
    LibraryConfig::home();
    LibraryConfig::configFilePath();
    EXPECT_EQ(capture.text(), notice.empty() ? "" : notice + "\n");
    EXPECT_EQ(LibraryConfig::homeNotice(), notice);
  }
}

struct ConfigFileCase {
  std::optional<std::string> home;
  std::optional<std::string> userProfile;
  std::string expected;  // "<home>" stands for the library's home directory
};

// HOME wins over USERPROFILE, and an empty value counts as unset. Unlike the data directory, a
// trailing slash is kept, so "/h/" gives "/h//dravik.conf"; with neither variable usable, the file
// sits in the library home.
TEST_F(LibraryConfigTest, ConfigFileLiesInTheUsersDirectory) {
  const ConfigFileCase cases[] = {
      {"/h", "/u", "/h/dravik.conf"},
      {"/h", std::nullopt, "/h/dravik.conf"},
      {"/h/", std::nullopt, "/h//dravik.conf"},
      {std::nullopt, "/u", "/u/dravik.conf"},
      {std::nullopt, std::nullopt, "<home>/dravik.conf"},
      // An empty value counts as unset: the file must never land at the file-system root.
      {"", "/u", "/u/dravik.conf"},
      {"", std::nullopt, "<home>/dravik.conf"},
      {std::nullopt, "", "<home>/dravik.conf"},
      {"", "", "<home>/dravik.conf"},
  };
  // Sets the library home that the <home> rows fall back to.
  setEnvironment("VELMORA_HOME", path("first"));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const ConfigFileCase& c = cases[i];
    setEnvironment("HOME", c.home);
    setEnvironment("USERPROFILE", c.userProfile);
    std::string expected = c.expected;
    // Swaps the six-character "<home>" prefix for that home.
    if (expected.rfind("<home>", 0) == 0) expected = path("first") + expected.substr(6);
    EXPECT_EQ(LibraryConfig::configFilePath(), expected) << "case " << i;
  }
}

TEST_F(LibraryConfigTest, ConfigFileFallbackKeepsItsOwnCopyOfTheHome) {
  setEnvironment("VELMORA_HOME", path("first"));
  EXPECT_EQ(LibraryConfig::home(), path("first"));
  // The fallback resolves on its own first use, after the environment changed.
  setEnvironment("VELMORA_HOME", path("second"));
  EXPECT_EQ(LibraryConfig::configFilePath(), path("second") + "/dravik.conf");
  setEnvironment("VELMORA_HOME", path("first"));
  // Once resolved, the fallback is kept: restoring VELMORA_HOME changes neither it nor the home
  // resolved earlier.
  EXPECT_EQ(LibraryConfig::configFilePath(), path("second") + "/dravik.conf");
  EXPECT_EQ(LibraryConfig::home(), path("first"));
}

TEST_F(LibraryConfigTest, OpeningBookFilesLieInTheDataDirectoryUnlessAbsolute) {
  setEnvironment("VELMORA_HOME", path("first"));
  const std::string data = path("first") + "/data/";
  // Only a leading '/' makes a name absolute. Drive-letter and backslash forms are appended to the
  // data directory as they stand, and an empty name selects joseki.dat.
  const std::pair<std::string, std::string> cases[] = {
      {"", data + "joseki.dat"},
      {"/books/a.dat", "/books/a.dat"},
      {"a.dat", data + "a.dat"},
      {"sub/b.dat", data + "sub/b.dat"},
      {"C:\\books\\c.dat", data + "C:\\books\\c.dat"},
      {"\\books\\d.dat", data + "\\books\\d.dat"},
  };
  for (const auto& [name, expected] : cases) {
    const std::string& first = LibraryConfig::openingBookFile(name);
    EXPECT_EQ(first, expected) << name;
    // The same name yields the same stored string, so the reference stays stable between calls.
    EXPECT_EQ(&LibraryConfig::openingBookFile(name), &first) << name;
  }
}

TEST_F(LibraryConfigTest, OpeningBookDirectoryIsFixedByTheFirstCall) {
  setEnvironment("VELMORA_HOME", path("first"));
  EXPECT_EQ(LibraryConfig::openingBookFile("a.dat"), path("first") + "/data/a.dat");
  setEnvironment("VELMORA_HOME", path("second"));
  // With no reset, the data directory stays where the first call put it, even though the
  // environment now names "second".
  EXPECT_EQ(LibraryConfig::openingBookFile("b.dat"), path("first") + "/data/b.dat");
}

struct ClampCase {
  int given;
  int stored;
  std::string message;
};

TEST_F(LibraryConfigTest, ThreadCountAboveTheMaximumIsClampedWithAMessage) {
  // These rows take MaxThreads as 16. Counts above it are stored as 16 with one message, while
  // zero and negative counts are stored unchanged and silently.
  const ClampCase cases[] = {
      {17, 16, "ncpu 17 > MaxThreads 16\n"},
      {1000, 16, "ncpu 1000 > MaxThreads 16\n"},
      {16, 16, ""},
      {2, 2, ""},
      {0, 0, ""},
      {-3, -3, ""},
  };
  for (const ClampCase& c : cases) {
    test::StderrCapture capture;
    LibraryConfig::setThreadCount(c.given);
    EXPECT_EQ(LibraryConfig::threadCount(), c.stored) << c.given;
    EXPECT_EQ(capture.text(), c.message) << c.given;
  }
}

TEST_F(LibraryConfigTest, ProcessorCountAboveTheMaximumIsClampedWithAMessage) {
  const ClampCase cases[] = {
      {24, 16, "cpuCount 24 > MaxThreads 16\n"},
      {17, 16, "cpuCount 17 > MaxThreads 16\n"},
      {16, 16, ""},
      {8, 8, ""},
  };
  for (const ClampCase& c : cases) {
    test::StderrCapture capture;
    // clampCpuCount returns the clamped value instead of storing it, and its message names
    // cpuCount.
    EXPECT_EQ(LibraryConfig::clampCpuCount(c.given), c.stored) << c.given;
    EXPECT_EQ(capture.text(), c.message) << c.given;
  }
}

TEST_F(LibraryConfigTest, StartValuesComeFromTheMachine) {
  // Start values are read after the fixture's reset; both counts are the processor count capped at
  // MaxThreads.
  const int processors = misc::processorCount();
  ASSERT_GT(processors, 0);
  EXPECT_EQ(LibraryConfig::threadCount(), std::min(processors, LibraryConfig::MaxThreads));
  EXPECT_EQ(cpuCount(), std::min(processors, LibraryConfig::MaxThreads));
  // The whole 64-bit figure: on a machine with more than 4 GiB nothing may be cut off.
  EXPECT_EQ(LibraryConfig::memoryUseLimit(), misc::totalPhysicalMemoryBytes());
  EXPECT_FALSE(LibraryConfig::verbose());
  EXPECT_FALSE(LibraryConfig::usiMode());
  EXPECT_FALSE(LibraryConfig::usiSilent());
  EXPECT_EQ(LibraryConfig::evaluationNoisePercent(), 0u);
}

TEST_F(LibraryConfigTest, EvaluationNoisePercentIsKeptUntilReset) {
  LibraryConfig::setEvaluationNoisePercent(15);
  EXPECT_EQ(LibraryConfig::evaluationNoisePercent(), 15u);
  LibraryConfig::resetForTesting();
  // resetForTesting also returns the noise percent to 0, not only the home.
  EXPECT_EQ(LibraryConfig::evaluationNoisePercent(), 0u);
}

TEST_F(LibraryConfigTest, MemoryUseLimitHoldsSixtyFourBits) {
  // Limits above 32 bits, one of them just past 2^40, must round-trip whole; 300u << 20 is 300 MiB
  // and fits in unsigned.
  const std::uint64_t limits[] = {std::uint64_t{8} << 30, (std::uint64_t{1} << 40) + 5,
                                  LibraryConfig::MemoryLimitSentinel, 300u << 20};
  for (std::uint64_t limit : limits) {
    LibraryConfig::setMemoryUseLimit(limit);
    EXPECT_EQ(LibraryConfig::memoryUseLimit(), limit);
  }
}

TEST_F(LibraryConfigTest, ResidentMemoryUseIsMeasuredSilently) {
  test::StderrCapture capture;
  // The measure must be positive, stay below the start limit of total physical memory, and write
  // nothing to stderr.
  EXPECT_GT(residentMemoryUse(), 0u);
  EXPECT_LT(residentMemoryUse(), LibraryConfig::memoryUseLimit());
  EXPECT_EQ(capture.text(), "");
}

}  // namespace
}  // namespace zuk

/*
 * Tests how a feature set of six fixed groups loads its weights from one file per group plus a
 * statistics file, all from one directory. Each case writes a fresh temporary directory, builds a
 * new set, captures the error stream and calls tryLoad once. It then compares the return value,
 * the exact warning text, and the weights, ratings or group statistics that remain. A rating is
 * 400 log10 of a weight, so weight 2 rates 120, 10 rates 400, 0.1 rates -400 and 1 rates 0. A
 * failed group keeps the weights it read before the fault, and statistics failures leave every
 * weight loaded.
 */
#include "rating/feature_set.h"

#include "rating/scripted_features.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

using zuk::test::readFile;
using zuk::test::TemporaryDirectory;
using zuk::test::writeFile;

// Six groups G0..G5 of these sizes; their features occupy indices 0..10.
const std::vector<int> SIZES = {2, 3, 1, 2, 2, 1};

// Features are numbered in group order: G0 holds 0-1, G1 2-4, G2 5, G3 6-7, G4 8-9 and G5 10,
// which is how the eleven-entry rating vectors below line up with the groups.
struct SixGroups : test::TestFeatureSet {
  SixGroups() {
    // Groups are added in SIZES order, and addFinished closes the set before any load.
    for (std::size_t g = 0; g < SIZES.size(); ++g) add(test::fixedGroup("G" + std::to_string(g), SIZES[g], -1));
    addFinished();
  }
  // Lists rating(f) for every feature in index order, so one comparison checks all eleven ratings
  // at once.
  std::vector<int> allRatings() const {
    std::vector<int> r;
    for (int f = 0; f < featureCount(); ++f) r.push_back(rating(f));
    return r;
  }
};

// One record for each of the six groups, six tokens each (name, average 0, deviation 10, two
// ignored numbers, frequency 1), so tryLoad finds no fault in the statistics.
const char* COMPLETE_STATISTICS =
    "G0 0 10 0 0 1\nG1 0 10 0 0 1\nG2 0 10 0 0 1\nG3 0 10 0 0 1\nG4 0 10 0 0 1\nG5 0 10 0 0 1\n";

// Every group file holds weights of 2 (rating 120) unless the row says otherwise; a row's
// nullopt leaves the file out.
struct LoadRow {
  // Printed beside every failed expectation, so a failure names its row.
  const char* label;
  // Keyed by group name without ".txt": a string replaces that file's default content, and nullopt
  // leaves the file unwritten.
  std::map<std::string, std::optional<std::string>> files;
  // nullopt writes no statistics.txt at all.
  std::optional<std::string> statistics;
  // What tryLoad must return: true only when every file and record loads.
  bool result;
  // The expected error output, "DIR" standing for the directory.
  std::string warning;
  // All eleven feature ratings after the load, in index order.
  std::vector<int> ratings;
};

// Each search resumes just past the inserted directory, so a path that itself contains "DIR" is
// not replaced again and the loop ends.
std::string withDirectory(std::string text, const std::string& dir) {
  for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at + dir.size()))
    text.replace(at, 3, dir);
  return text;
}

// The text repeated: the escapes a damaged file's bytes are quoted with.
std::string repeated(const std::string& text, int times) {
  // Zero or fewer times gives the empty string.
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Every group file with a weight of 1 (rating 0) for each of its features.
void writeWeightsOfOne(const TemporaryDirectory& dir) {
  // One "1" per line, as many as the group has features, so every rating is 0 and a later fault
  // shows only through the warning.
  for (std::size_t g = 0; g < SIZES.size(); ++g) {
    std::string ones;
    for (int i = 0; i < SIZES[g]; ++i) ones += "1\n";
    writeFile(dir.file("G" + std::to_string(g) + ".txt"), ones);
  }
}

// Rows show that every weight-file fault is reported per group, yet only the first failed group is
// named when several fail. They also show that a statistics fault never changes the ratings, and
// that a group warning comes before a statistics warning.
TEST(WeightFiles, LoadCases) {
  // Eleven features at weight 2, each rating 120.
  const std::vector<int> all120(11, 120);
  const std::vector<LoadRow> rows = {
      {"every file and every record", {}, COMPLETE_STATISTICS, true, "", all120},
      {"the third group's file is missing",
       {{"G2", std::nullopt}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G2 2 in DIR: DIR/G2.txt: the file cannot be read (No such file or directory)\n",
       {120, 120, 120, 120, 120, 0, 120, 120, 120, 120, 120}},
      {"files of groups 2 and 5 are missing: one warning",
       {{"G2", std::nullopt}, {"G5", std::nullopt}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G2 2 in DIR: DIR/G2.txt: the file cannot be read (No such file or directory)\n",
       {120, 120, 120, 120, 120, 0, 120, 120, 120, 120, 0}},
      {"numbers on one line",
       {{"G1", "10 1 0.1"}},
       COMPLETE_STATISTICS,
       true,
       "",
       {120, 120, 400, 0, -400, 120, 120, 120, 120, 120, 120}},
      {"numbers on lines and tabs",
       {{"G1", "10\n\t1\n0.1\n"}},
       COMPLETE_STATISTICS,
       true,
       "",
       {120, 120, 400, 0, -400, 120, 120, 120, 120, 120, 120}},
      {"more numbers than features",
       {{"G0", "2 2 100 100"}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G0 0 in DIR: DIR/G0.txt: more than the 2 numbers expected\n",
       all120},
      {"the content twice",
       {{"G1", "2 2 2\n2 2 2\n"}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G1 1 in DIR: DIR/G1.txt: more than the 3 numbers expected\n",
       all120},
      {"a short file keeps what it read",
       {{"G1", "10"}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G1 1 in DIR: DIR/G1.txt: the file ends after 1 numbers\n",
       {120, 120, 400, 0, 0, 120, 120, 120, 120, 120, 120}},
      {"a word that is no number",
       {{"G1", "10 ten 10"}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G1 1 in DIR: DIR/G1.txt: number 1 (counting from 0) is not a number\n",
       {120, 120, 400, 0, 0, 120, 120, 120, 120, 120, 120}},
      {"an empty group file for a one-feature group",
       {{"G5", ""}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G5 5 in DIR: DIR/G5.txt: the file ends after 0 numbers\n",
       {120, 120, 120, 120, 120, 120, 120, 120, 120, 120, 0}},
      // A move's rating is kept in 16 bits: 400 log10 of a weight must fit.
      {"a weight beyond the rating store",
       {{"G3", "2 1e300"}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G3 3 in DIR: DIR/G3.txt: number 1 (counting from 0) rates 120000, beyond the "
       "16-bit rating of a move\n",
       {120, 120, 120, 120, 120, 120, 120, 0, 120, 120, 120}},
      {"a weight just within the rating store",
       {{"G3", "2 1e81"}},
       COMPLETE_STATISTICS,
       true,
       "",
       {120, 120, 120, 120, 120, 120, 120, 32400, 120, 120, 120}},
      {"a weight just below it",
       {{"G3", "2 1e-82"}},
       COMPLETE_STATISTICS,
       false,
       "warning: rating load failed G3 3 in DIR: DIR/G3.txt: number 1 (counting from 0) rates -32800, beyond the "
       "16-bit rating of a move\n",
       {120, 120, 120, 120, 120, 120, 120, 0, 120, 120, 120}},
      {"no record for the first group",
       {},
       std::string(COMPLETE_STATISTICS).substr(14),
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: no record for G0 (group 0)\n",
       all120},
      {"no statistics file",
       {},
       std::nullopt,
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: the file cannot be read (No such file or "
       "directory)\n",
       all120},
      {"a record of five tokens",
       {},
       "G0 0 10 0 0 1\nG1 0 10 0 0 1\nG2 0 10 0 0\nG3 0 10 0 0 1\nG4 0 10 0 0 1\nG5 0 10 0 0 1\n",
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 3 (G2): frequency \"G3\" is not a "
       "finite number\n",
       all120},
      {"a record cut short at the end",
       {},
       "G0 0 10 0 0 1\nG1 0 10 0 0 1\nG2 0 10 0 0 1\nG3 0 10 0 0 1\nG4 0 10 0 0 1\nG5 0 10",
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 6 (G5): the fourth field missing is "
       "not a finite number\n",
       all120},
      // A damaged file's bytes are quoted as escapes, cut after 80 bytes: the reason is one
      // readable line, not cut at the first NUL and not a run of raw bytes.
      {"a file of zero bytes",
       {},
       std::string(1000, '\0'),
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 1 (" + repeated("\\x00", 80) +
           "... (1000 bytes)): no group has this name\n",
       all120},
      {"a file of 0xFF bytes",
       {},
       std::string(1371, '\xff'),
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 1 (" + repeated("\\xff", 80) +
           "... (1371 bytes)): no group has this name\n",
       all120},
      // Exactly one record a group: anything else is not the file the model was trained with.
      {"a record of a group nobody has",
       {},
       "Other 1 2 3 4 0.5\n" + std::string(COMPLETE_STATISTICS),
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 1 (Other): no group has this name\n",
       all120},
      {"a second record for a group",
       {},
       "G0 0 10 0 0 1\nG1 0 10 0 0 1\nG0 0 10 0 0 1\nG2 0 10 0 0 1\nG3 0 10 0 0 1\nG4 0 10 0 0 1\nG5 0 10 0 0 1\n",
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 3 (G0): a second record for this "
       "group, after record 1\n",
       all120},
      {"a second record after the last",
       {},
       std::string(COMPLETE_STATISTICS) + "G1 0 10 0 0 1\n",
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 7 (G1): a second record for this "
       "group, after record 2\n",
       all120},
      {"a record of a group nobody has after the last",
       {},
       std::string(COMPLETE_STATISTICS) + "Other 1 2 3 4 0.5\n",
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 7 (Other): more than the 6 records "
       "expected, one for each group\n",
       all120},
      {"one 0 line after the last",
       {},
       std::string(COMPLETE_STATISTICS) + "0\n",
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 7 (0): more than the 6 records "
       "expected, one for each group\n",
       all120},
      {"six 0 lines after the last",
       {},
       std::string(COMPLETE_STATISTICS) + "0\n0\n0\n0\n0\n0\n",
       false,
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: record 7 (0): more than the 6 records "
       "expected, one for each group\n",
       all120},
      {"the records in another order",
       {},
       "G5 0 10 0 0 1\nG3 0 10 0 0 1\nG1 0 10 0 0 1\nG0 0 10 0 0 1\nG4 0 10 0 0 1\nG2 0 10 0 0 1\n",
       true,
       "",
       all120},
      {"blank lines and spaces after the last record",
       {},
       std::string(COMPLETE_STATISTICS) + "\n  \n\t\n",
       true,
       "",
       all120},
      {"a missing file and a missing record each warn once",
       {{"G4", std::nullopt}},
       "G0 0 10 0 0 1\nG1 0 10 0 0 1\nG2 0 10 0 0 1\n",
       false,
       "warning: rating load failed G4 4 in DIR: DIR/G4.txt: the file cannot be read (No such file or directory)\n"
       "warning: rating statistics unusable in DIR: DIR/statistics.txt: no record for G3 (group 3)\n",
       {120, 120, 120, 120, 120, 120, 120, 120, 0, 0, 120}},
  };
  // Each row gets its own directory and set, so no file or weight carries over between rows.
  for (const LoadRow& row : rows) {
    TemporaryDirectory dir;
    // Default content is one "2" per line per feature, rating 120, so any other value in a row
    // comes from its override.
    for (std::size_t g = 0; g < SIZES.size(); ++g) {
      const std::string name = "G" + std::to_string(g);
      std::string content;
      for (int i = 0; i < SIZES[g]; ++i) content += "2\n";
      const auto over = row.files.find(name);
      if (over != row.files.end()) {
        // A nullopt override skips the write, leaving the group's file missing.
        if (!over->second) continue;
        content = *over->second;
      }
      writeFile(dir.file(name + ".txt"), content);
    }
    // Row "a record of five tokens" shows records are read as a stream of tokens across lines:
    // G2's missing frequency is taken from the next line's "G3".
    if (row.statistics) writeFile(dir.file("statistics.txt"), *row.statistics);

    SixGroups set;
    zuk::test::StderrCapture capture;
    // The warning is compared after DIR is filled in with this row's path, and the ratings show
    // what survived, such as the values read before a short file ended.
    EXPECT_EQ(set.tryLoad(dir.path()), row.result) << row.label;
    EXPECT_EQ(capture.text(), withDirectory(row.warning, dir.path())) << row.label;
    EXPECT_EQ(set.allRatings(), row.ratings) << row.label;
  }
}

// A file that cannot be opened is named with the system's reason, so that the user knows what
// to mend: a link that leads nowhere, a loop of links, a file the engine may not read.
TEST(WeightFiles, AFileThatCannotBeOpenedGivesTheSystemsReason) {
  // Three ways a file can be present by name yet fail to open, each with its own system reason.
  enum class Fault { DanglingLink, LinkLoop, NoPermission };
  const struct {
    const char* file;
    Fault fault;
    const char* warning;  // "DIR" for the directory, "FILE" for the file's path
  } rows[] = {
      {"statistics.txt", Fault::DanglingLink,
       "warning: rating statistics unusable in DIR: FILE: the file cannot be read (No such file or directory)\n"},
      {"statistics.txt", Fault::LinkLoop,
       "warning: rating statistics unusable in DIR: FILE: the file cannot be read (Too many levels of symbolic "
       "links)\n"},
      {"statistics.txt", Fault::NoPermission,
       "warning: rating statistics unusable in DIR: FILE: the file cannot be read (Permission denied)\n"},
      {"G3.txt", Fault::DanglingLink,
       "warning: rating load failed G3 3 in DIR: FILE: the file cannot be read (No such file or directory)\n"},
      {"G3.txt", Fault::LinkLoop,
       "warning: rating load failed G3 3 in DIR: FILE: the file cannot be read (Too many levels of symbolic links)\n"},
      {"G3.txt", Fault::NoPermission,
       "warning: rating load failed G3 3 in DIR: FILE: the file cannot be read (Permission denied)\n"},
  };
  // Every row starts from a complete, valid directory and then breaks exactly one file.
  for (const auto& row : rows) {
    // The fault is shown by its enum number: 0 dangling link, 1 loop, 2 no permission.
    SCOPED_TRACE(std::string(row.file) + " " + std::to_string(static_cast<int>(row.fault)));
    TemporaryDirectory dir;
    writeWeightsOfOne(dir);
    writeFile(dir.file("statistics.txt"), COMPLETE_STATISTICS);
    const std::string path = dir.file(row.file);
    switch (row.fault) {
      case Fault::DanglingLink:
        // The valid file is removed first because create_symlink fails when the path already
        // exists.
        std::filesystem::remove(path);
        // The target "nowhere" is never written, so opening the link fails with "No such file or
        // directory".
        std::filesystem::create_symlink(dir.file("nowhere"), path);
        break;
      case Fault::LinkLoop:
        std::filesystem::remove(path);
        // A link to itself makes opening fail with "Too many levels of symbolic links".
        std::filesystem::create_symlink(path, path);
        break;
      case Fault::NoPermission:
        // The superuser reads every file: there is no such file for it.
        if (::geteuid() == 0) continue;
        // Clearing every permission bit makes opening fail with "Permission denied" for any other
        // user.
        std::filesystem::permissions(path, std::filesystem::perms::none);
        break;
    }
    SixGroups set;
    zuk::test::StderrCapture capture;
    EXPECT_FALSE(set.tryLoad(dir.path()));
    std::string warning = withDirectory(row.warning, dir.path());
    // Every row's warning holds exactly one "FILE", replaced by the broken file's full path.
    warning.replace(warning.find("FILE"), 4, path);
    EXPECT_EQ(capture.text(), warning);
  }
}

// Each bad value stands second in G1's file, between two 10s. Only G1 fails, the first weight
// stays 10, and the bad one is left at weight 1, rating 0.
TEST(WeightFiles, AWeightThatIsNotFiniteAndPositiveFailsItsGroup) {
  for (const char* bad : {"0", "-1", "nan", "inf", "-inf", "0.0"}) {
    TemporaryDirectory dir;
    writeFile(dir.file("G0.txt"), "2 2");
    writeFile(dir.file("G1.txt"), std::string("10 ") + bad + " 10");
    for (const char* name : {"G2", "G3", "G4", "G5"}) writeFile(dir.file(std::string(name) + ".txt"), "2 2");
    writeFile(dir.file("statistics.txt"), COMPLETE_STATISTICS);
    SixGroups set;
    zuk::test::StderrCapture capture;
    EXPECT_FALSE(set.tryLoad(dir.path())) << bad;
    EXPECT_EQ(capture.text(), "warning: rating load failed G1 1 in " + dir.path() + ": " + dir.path() +
                                  "/G1.txt: number 1 (counting from 0) is not a positive finite weight\n")
        << bad;
    // loadFailure holds the reason alone, without the "warning: ... in DIR: " prefix and the
    // newline that the error stream gets.
    EXPECT_EQ(set.loadFailure(), dir.path() + "/G1.txt: number 1 (counting from 0) is not a positive finite weight")
        << bad;
    EXPECT_EQ(set.weight(2), 10.0) << bad;
    EXPECT_EQ(set.weight(3), 1.0) << bad << ": the bad weight is not kept";
    EXPECT_EQ(set.rating(3), 0) << bad;
  }
}

// A group's restMean sums frequency times average over the groups after it, and restSpread is
// three times the square root of the sum of frequency times variance over those groups.
TEST(WeightFiles, StatisticsSumTheLaterGroups) {
  TemporaryDirectory dir;
  writeWeightsOfOne(dir);
  // name, average, deviation, two ignored numbers, frequency; a record may span lines.
  writeFile(dir.file("statistics.txt"),
            "G0 50 50 0 0 1\nG1 10 3 7 7 0.5\nG2 -5 4 0 0 1\nG3 100 "
            "10\n0 0 0\nG4 7 1 0 0 1\nG5 -20.5 2 0 0 1\n");
  SixGroups set;
  zuk::test::StderrCapture capture;
  ASSERT_TRUE(set.tryLoad(dir.path()));
  EXPECT_EQ(capture.text(), "");
  // Group 0: 0.5 x 10 - 5 + 0 + 7 - 20.5 = -13.5; 3 x sqrt(0.5 x 9 + 16 + 0 + 1 + 4) = 15.1.
  const int restMean[] = {-13, -18, -13, -13, -20, 0};
  // Group 1 shows the truncation toward zero: its mean is -5 + 0 + 7 - 20.5 = -18.5, giving -18,
  // and its spread is 3 x sqrt(16 + 0 + 1 + 4) = 13.7, giving 13. G3's frequency 0 removes its
  // average of 100 from every sum, and G5 has no later groups, so both its values are 0.
  const int restSpread[] = {15, 13, 6, 6, 6, 0};
  for (int g = 0; g < 6; ++g) {
    EXPECT_EQ(set.groupStatistics(g).restMean, restMean[g]) << g;
    EXPECT_EQ(set.groupStatistics(g).restSpread, restSpread[g]) << g;
  }
  // The variance is the deviation squared: 3 becomes 9.
  EXPECT_EQ(set.groupStatistics(1).average, 10.0);
  EXPECT_EQ(set.groupStatistics(1).variance, 9.0);
  EXPECT_EQ(set.groupStatistics(1).frequency, 0.5);
}

// Statistics are ratings and a frequency: a value outside what a move's rating can hold, a
// negative deviation or a frequency outside 0..1 would make the pruned rating give up every
// move or none, and a value beyond an int would overflow the sums.
TEST(WeightFiles, StatisticsOutOfRangeAreRefusedByRecordAndField) {
  // Bounds are average -32768..32767, deviation 0..32767 and frequency 0..1. A token that does not
  // parse whole, such as "1x", is quoted, with control bytes written as escapes.
  const struct {
    const char* record;
    const char* reason;
  } rows[] = {
      {"G2 1e300 10 0 0 1", "record 3 (G2): average 1e300 is outside -32768..32767"},
      {"G2 -40000 10 0 0 1", "record 3 (G2): average -40000 is outside -32768..32767"},
      {"G2 0 -1000 0 0 1", "record 3 (G2): deviation -1000 is outside 0..32767"},
      {"G2 0 1e300 0 0 1", "record 3 (G2): deviation 1e300 is outside 0..32767"},
      {"G2 0 10 0 0 -1000", "record 3 (G2): frequency -1000 is outside 0..1"},
      {"G2 0 10 0 0 1.5", "record 3 (G2): frequency 1.5 is outside 0..1"},
      {"G2 nan 10 0 0 1", "record 3 (G2): average \"nan\" is not a finite number"},
      {"G2 0 10 inf 0 1", "record 3 (G2): the fourth field \"inf\" is not a finite number"},
      {"G2 0 10 0 0 1x", "record 3 (G2): frequency \"1x\" is not a finite number"},
      {"G2 0 10 0 0 \x1b[2J", "record 3 (G2): frequency \"\\x1b[2J\" is not a finite number"},
  };
  for (const auto& row : rows) {
    TemporaryDirectory dir;
    writeWeightsOfOne(dir);
    // G2's record is placed third, so every reason names record 3.
    writeFile(dir.file("statistics.txt"), std::string("G0 0 10 0 0 1\nG1 0 10 0 0 1\n") + row.record +
                                              "\nG3 0 10 0 0 1\nG4 0 10 0 0 1\nG5 0 10 0 0 1\n");
    SixGroups set;
    zuk::test::StderrCapture capture;
    EXPECT_FALSE(set.tryLoad(dir.path())) << row.record;
    const std::string failure = dir.path() + "/statistics.txt: " + row.reason;
    EXPECT_EQ(set.loadFailure(), failure) << row.record;
    EXPECT_EQ(capture.text(), "warning: rating statistics unusable in " + dir.path() + ": " + failure + "\n");
    // After any statistics fault every group's sums are 0, not partly summed.
    for (int g = 0; g < 6; ++g) {
      EXPECT_EQ(set.groupStatistics(g).restMean, 0) << row.record;
      EXPECT_EQ(set.groupStatistics(g).restSpread, 0) << row.record;
    }
  }
  // The extremes themselves are in range.
  TemporaryDirectory dir;
  // G1's extreme average has frequency 0 and adds nothing. G2's 32767 at frequency 1, plus zero
  // averages after it, gives G0 a restMean of exactly 32767, the top of the range.
  writeWeightsOfOne(dir);
  writeFile(dir.file("statistics.txt"),
            "G0 0 10 0 0 1\nG1 -32768 32767 0 0 0\nG2 32767 0 0 0 1\nG3 0 1 0 0 1\nG4 0 1 0 0 1\nG5 0 1 0 0 1\n");
  SixGroups set;
  EXPECT_TRUE(set.tryLoad(dir.path()));
  EXPECT_EQ(set.groupStatistics(0).restMean, 32767);
}

// With a single group there are no later groups to sum, so no statistics file is needed and none
// is written. The load still succeeds without a warning, and weight 2 rates 120.
TEST(WeightFiles, OneGroupNeedsNoStatistics) {
  TemporaryDirectory dir;
  writeFile(dir.file("Only.txt"), "2");
  test::TestFeatureSet set;
  set.add(test::fixedGroup("Only", 1, -1));
  set.addFinished();
  zuk::test::StderrCapture capture;
  EXPECT_TRUE(set.tryLoad(dir.path()));
  EXPECT_EQ(capture.text(), "");
  EXPECT_EQ(set.groupStatistics(0).restMean, 0);
  EXPECT_EQ(set.groupStatistics(0).restSpread, 0);
  EXPECT_EQ(set.rating(0), 120);
}

// Features 2 and 4 are G1's first and third, and its middle feature keeps the default weight of 1.
// The saved file holds one weight per line in shortest form.
TEST(WeightFiles, SaveGroupWritesWhatLoadReads) {
  TemporaryDirectory dir;
  SixGroups saved;
  saved.setWeight(2, 3.5);
  saved.setWeight(4, 0.25);
  saved.saveGroup(dir.path(), 1);
  EXPECT_EQ(readFile(dir.file("G1.txt")), "3.5\n1\n0.25\n");
}

}  // namespace
}  // namespace zuk::rating

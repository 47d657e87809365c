/*
 * Tests writeNeutralRatingData against the standard group table. TableFeatureSet rebuilds the
 * standard composition with features that never match, giving the layout of ranges, registrations
 * and in-check answers that the written files must fit. The tests check the table's totals and
 * group positions. They also check that the written directory loads with nothing on stderr, gives
 * every feature a rating of 0 and keeps every checkpoint from pruning. Finally, rewriting must
 * replace existing files, and a failed write must name the file and leave no .tmp file behind.
 */
#include "rating/rating_data_writer.h"

#include "rating/scripted_features.h"
#include "rating/standard_groups.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <set>
#include <string>

namespace zuk::rating {
namespace {

using zuk::test::TemporaryDirectory;

// A feature set with the standard composition (names, sizes, registrations, in-check answers)
// whose features match nothing: what the weight files and the statistics are laid out for.
class TableFeatureSet : public FeatureSet {
 public:
  // Rows marked loneFeature add one bare feature. The other rows add a fixed group in which no
  // feature matches (index -1), under the row's registration. addFinished runs after every row has
  // been added.
  TableFeatureSet() {
    for (const StandardGroupRow& row : standardGroupTable()) {
      if (row.loneFeature) {
        add(std::make_unique<test::FixedFeature>(row.name, false, row.effectiveInCheck));
      } else {
        add(test::fixedGroup(row.name, row.featureCount, -1, row.effectiveInCheck), row.registration);
      }
    }
    addFinished();
  }
};

// Collects bare file names rather than paths, so the result can be compared directly with a set of
// expected names.
std::set<std::string> filesIn(const std::string& directory) {
  std::set<std::string> names;
  for (const auto& entry : boost::filesystem::directory_iterator(directory))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(RatingDataWriter, TableMatchesTheStandardComposition) {
  const auto& table = standardGroupTable();
  int features = 0;
  std::set<std::string> names;
  for (const StandardGroupRow& row : table) {
    features += row.featureCount;
    names.insert(row.name);
  }
  // The 61 rows add up to 231651 features, which is where the range of the last group ends.
  EXPECT_EQ(features, 231651);
  EXPECT_EQ(names.size(), 61u) << "group names are file names and must differ";
  TableFeatureSet set;
  EXPECT_EQ(set.captureGroup(), 0);
  EXPECT_EQ(set.checkmateIfCaptureGroup(), 55);
  EXPECT_EQ(set.sendOffGroup(), 57);
  // Ranges are half-open: group 0 covers features 0..103, group 1 covers 104..1615, and group 60
  // covers the last 56 features.
  EXPECT_EQ(set.featureRange(1).first, 104);
  EXPECT_EQ(set.featureRange(2).first, 1616);
  EXPECT_EQ(set.featureRange(60), (FeatureRange{231595, 231651}));
  EXPECT_EQ(set.group(56).name(), "RookDefense");
  int normal = 0;
  for (int g = 0; g < set.groupCount(); ++g) normal += set.isNormalGroup(g);
  // 58 of the 61 groups count as normal.
  EXPECT_EQ(normal, 58);
}

TEST(RatingDataWriter, WrittenDataLoadsSilentlyAndPrunesNothing) {
  TemporaryDirectory home;
  const std::string directory = home.file("data/rating");
  writeNeutralRatingData(directory);

  std::set<std::string> expected = {"statistics.txt"};
  for (const StandardGroupRow& row : standardGroupTable()) expected.insert(std::string(row.name) + ".txt");
  EXPECT_EQ(filesIn(directory), expected) << "62 files and nothing half-written";
  EXPECT_TRUE(zuk::test::fileExists(directory + "/BigramA!X.txt"));
  EXPECT_TRUE(zuk::test::fileExists(directory + "/Cont.Capture.txt"));
  // One weight of 1 is written per line, so TakeBack holds two features.
  EXPECT_EQ(zuk::test::readFile(directory + "/TakeBack.txt"), "1\n1\n");
  const std::vector<std::string> records = zuk::test::splitLines(zuk::test::readFile(directory + "/statistics.txt"));
  ASSERT_EQ(records.size(), 61u);
  // One record per group, in table order from Capture to EscapePin.
  EXPECT_EQ(records[0], "Capture 0 100 0 0 1");
  EXPECT_EQ(records[60], "EscapePin 0 100 0 0 1");

  TableFeatureSet set;
  zuk::test::StderrCapture capture;
  ASSERT_TRUE(set.tryLoad(directory));
  EXPECT_EQ(capture.text(), "");
  ASSERT_EQ(set.featureCount(), 231651);
  // A weight of 1 gives rating 0, since a rating follows 400 times the base-10 logarithm of its
  // weight.
  for (int f = 0; f < set.featureCount(); ++f) ASSERT_EQ(set.rating(f), 0) << f;

  // The largest threshold a pruned rating is held against is 225; every checkpoint (after
  // groups 7, 15, ..., 55) must expect more than that from the groups still to come.
  const int largestThreshold = 225;
  // Visits g = 7, 15, ..., 55; the next step, 63, is past the 61 groups.
  for (int g = 7; g < set.groupCount(); g += 8) {
    const GroupStatistics& s = set.groupStatistics(g);
    EXPECT_EQ(s.restMean, 0) << g;
    EXPECT_GT(s.restMean + s.restSpread, largestThreshold) << g;
  }
  // 3 x sqrt(5) x 100 is about 670.8, kept as 670.
  EXPECT_EQ(set.groupStatistics(55).restSpread, 670) << "five later groups: 3 x sqrt(5) x 100";
}

TEST(RatingDataWriter, RewritingReplacesTheFiles) {
  TemporaryDirectory home;
  zuk::test::writeFile(home.file("Check.txt"), "5\n");
  writeNeutralRatingData(home.path());
  // 32 lines of "1\n" make 64 bytes, replacing the 2 bytes written beforehand.
  EXPECT_EQ(zuk::test::readFile(home.file("Check.txt")).size(), 64u) << "32 lines of \"1\"";
}

TEST(RatingDataWriter, AnUnwritableFileIsNamedAndLeavesNoTemporary) {
  TemporaryDirectory home;
  boost::filesystem::create_directory(home.file("Capture.txt"));  // a directory where a file must go
  try {
    writeNeutralRatingData(home.path());
    FAIL() << "no exception";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("Capture.txt"), std::string::npos) << e.what();
  }
  // Even after the failure, no temporary file may remain in the directory.
  for (const std::string& name : filesIn(home.path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

}  // namespace
}  // namespace zuk::rating

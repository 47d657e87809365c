/*
 * Tests Group, an owning list of features that picks the first matching feature for a move and
 * prints, saves and loads the weights of a given index range. Each printer takes a name width, a
 * half-open range into a shared weight vector and the weights themselves, and shows ratings of
 * 400·log10(weight) at the stream's precision.
 */
#include "rating/group.h"

#include "rating/scripted_features.h"
#include "record/usi.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

using state::NumEffectState;
using test::FixedFeature;

// A group of features named by the list, none matching.
std::unique_ptr<Group> namedGroup(const std::string& name, const std::vector<std::string>& features) {
  auto group = std::make_unique<Group>(name);
  for (const std::string& f : features) group->push_back(new FixedFeature(f, false));
  return group;
}

// Weights for the given ratings (10^(r/400)), so the printed ratings come out as written.
std::vector<double> weightsOf(const std::vector<double>& ratings) {
  std::vector<double> weights;
  for (const double r : ratings) weights.push_back(std::pow(10.0, r / 400.0));
  return weights;
}

// Sets precision 3 before printing, so ratings show at most three significant digits, as in 411
// for 410.6.
template <class Print>
std::string printed(Print&& print) {
  std::ostringstream os;
  os.precision(3);
  print(os);
  return os.str();
}

// Matching stops at the first feature that matches: "a" does not match and "b" does, so the result
// is 1 even though "c" matches too.
TEST(Group, DefaultMatchTakesTheFirstMatchingFeature) {
  Group group("G");
  const NumEffectState state;
  const MoveRatingContext context = test::contextAt(state);
  const Move move = record::usi::strToMove("7g7f", state);
  EXPECT_EQ(group.findMatch(state, move, context), -1) << "an empty group matches nothing";
  EXPECT_FALSE(group.effectiveInCheck());
  group.push_back(new FixedFeature("a", false, true));
  group.push_back(new FixedFeature("b", true, false));
  group.push_back(new FixedFeature("c", true, false));
  EXPECT_EQ(group.findMatch(state, move, context), 1);
  EXPECT_TRUE(group.effectiveInCheck()) << "the first feature answers for the group";
}

// The range {1, 3} reads weights 1.0 and 10.0, which give 0 and 400. Weight 7.0 at index 0 lies
// outside the range and is ignored. An empty range prints nothing.
TEST(Group, OneLinePerFeature) {
  const auto group = namedGroup("G", {"f0", "f1"});
  const std::vector<double> weights = {7.0, 1.0, 10.0};
  EXPECT_EQ(printed([&](std::ostream& os) { group->show(os, 4, {1, 3}, weights); }), "  f0  0\n  f1  400\n");
  EXPECT_EQ(printed([&](std::ostream& os) { Group("E").show(os, 12, {0, 0}, weights); }), "");
}

// With no features, the min and max stay at their starting values of 1e+10 and -1e+10.
TEST(Group, MinMaxOfAnEmptyGroupKeepsItsStartingBounds) {
  EXPECT_EQ(printed([](std::ostream& os) {
              Group("Empty").showMinMax(os, 12, {0, 0}, {});
            }),
            "       Empty  [1e+10 -- -1e+10] ");
}

// The bracket shows the lowest and highest rating, followed by each name with its rating in group
// order.
TEST(Group, AllFeaturesOnOneLine) {
  const auto group = namedGroup("Chase", {"a", "b", "c"});
  const std::vector<double> weights = weightsOf({-350.2, 410.6, 12});
  EXPECT_EQ(printed([&](std::ostream& os) {
              group->showAll(os, 12, {0, 3}, weights);
            }),
            "       Chase  [-350 -- 411]  a -350 b 411 c 12\n");
}

// With n = 3, the seven ratings print as the top three in descending order, then "...", then the
// bottom three, still descending. Six features, which is no more than 2n, fall back to the showAll
// form.
TEST(Group, TopNShowsTheBestAndTheWorst) {
  const auto seven = namedGroup("Seven", {"a", "b", "c", "d", "e", "f", "g"});
  const std::vector<double> weights = weightsOf({10, 70, 30, -20, 50, -40, 0});
  EXPECT_EQ(printed([&](std::ostream& os) {
              seven->showTopN(os, 6, {0, 7}, weights, 3);
            }),
            " Seven  [-40 -- 70]  b 70 e 50 c 30 ...  g 0 d -20 f -40\n");

  const auto six = namedGroup("Six", {"a", "b", "c", "d", "e", "f"});
  EXPECT_EQ(printed([&](std::ostream& os) {
              six->showTopN(os, 6, {0, 6}, weights, 3);
            }),
            printed([&](std::ostream& os) {
              six->showAll(os, 6, {0, 6}, weights);
            }))
      << "six features print with the all-features form";

  const std::vector<double> ones(7, 1.0);
  EXPECT_EQ(printed([&](std::ostream& os) {
              seven->showTopN(os, 6, {0, 7}, ones, 3);
            }),
            " Seven  [0 -- 0]  a 0 a 0 a 0 ...  a 0 a 0 a 0\n")
      << "equal weights all name the first feature";
}

// save writes the range {1, 4} to the file named after the group, creating the directory "new".
// load reads the file back into {0, 3} and returns an empty string on success.
TEST(Group, SaveThenLoadKeepsEightSignificantDigits) {
  zuk::test::TemporaryDirectory dir;
  const auto group = namedGroup("Round", {"a", "b", "c"});
  const std::vector<double> weights = {9.0, 1.23456789012, 0.000123456789, 98765.4321};
  const std::string sub = dir.file("new");
  group->save(sub, {1, 4}, weights);
  EXPECT_EQ(zuk::test::readFile(sub + "/Round.txt"), "1.2345679\n0.00012345679\n98765.432\n");
  std::vector<double> loaded(3, 1.0);
  ASSERT_EQ(group->load(sub, {0, 3}, loaded), "");
  EXPECT_EQ(loaded, (std::vector<double>{1.2345679, 0.00012345679, 98765.432}));
}

TEST(Group, SaveRefusesWhatItCannotWrite) {
  zuk::test::TemporaryDirectory dir;
  const auto group = namedGroup("G", {"a"});
  EXPECT_THROW(group->save(dir.file("missing/deeper"), {0, 1}, {1.0}), boost::filesystem::filesystem_error)
      << "only the last directory is made";
  boost::filesystem::create_directory(dir.file("G.txt"));
  // A directory already stands at the target file's path, so opening the file for writing fails.
  EXPECT_THROW(group->save(dir.path(), {0, 1}, {1.0}), std::runtime_error) << "the file's path is a directory";
}

}  // namespace
}  // namespace zuk::rating

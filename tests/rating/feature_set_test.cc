/*
 * Tests FeatureSet, which collects rating groups through add and the special add calls and then,
 * after addFinished, treats them as one flat feature list with a half-open index range for each
 * group. Each feature's weight becomes an integer rating, and a group rates a move by the rating
 * of the feature it selects, or 0. The third argument of fixedGroup is the index of the selected
 * feature (-1 for none), so every expected value can be worked out by hand.
 */
#include "rating/feature_set.h"

#include "rating/scripted_features.h"
#include "record/usi.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>
#include <boost/ptr_container/exception.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

namespace zuk::rating {
namespace {

using state::NumEffectState;
using test::fixedGroup;
using test::TestFeatureSet;

// Truncation goes toward zero on both sides: 400·log10(1.99) is about 119.5 and gives 119, and
// 400·log10(0.5) is about -120.4 and gives -120. setWeight keeps the weight as given and refreshes
// the rating from it.
TEST(FeatureSet, RatingOfAWeightIsTruncatedFourHundredLog10) {
  const struct {
    double weight;
    int rating;
  } rows[] = {{1.0, 0}, {2.0, 120}, {0.5, -120}, {10.0, 400}, {100.0, 800}, {0.1, -400}, {1.99, 119}};
  TestFeatureSet set;
  set.add(fixedGroup("G", 1, -1));
  set.addFinished();
  for (const auto& row : rows) {
    EXPECT_EQ(FeatureSet::ratingOf(row.weight), row.rating) << row.weight;
    set.setWeight(0, row.weight);
    EXPECT_EQ(set.weight(0), row.weight);
    EXPECT_EQ(set.rating(0), row.rating) << row.weight;
  }
}

// Ranges follow registration order: A takes 0..3, B takes 3..5, C takes 5..9 and Lone takes 9..10,
// for 10 features. Only the group given to addCapture stops being normal. Effectiveness in check
// comes from fixedGroup's fourth argument, or from the lone feature's own flag.
TEST(FeatureSet, RegistrationFixesIndicesRangesAndSpecialGroups) {
  TestFeatureSet set;
  set.add(fixedGroup("A", 3, -1, true));
  set.addCapture(fixedGroup("B", 2, -1, false));
  set.add(fixedGroup("C", 4, -1, false));
  set.add(std::make_unique<test::FixedFeature>("Lone", false, true));
  set.addFinished();

  ASSERT_EQ(set.groupCount(), 4);
  EXPECT_EQ(set.featureCount(), 10);
  EXPECT_EQ(set.captureGroup(), 1);
  EXPECT_EQ(set.checkmateIfCaptureGroup(), -1);
  EXPECT_EQ(set.sendOffGroup(), -1);
  const bool normal[] = {true, false, true, true};
  const bool inCheck[] = {true, false, false, true};
  const FeatureRange ranges[] = {{0, 3}, {3, 5}, {5, 9}, {9, 10}};
  for (int g = 0; g < 4; ++g) {
    EXPECT_EQ(set.isNormalGroup(g), normal[g]) << g;
    EXPECT_EQ(set.effectiveInCheck(g), inCheck[g]) << g;
    EXPECT_EQ(set.featureRange(g), ranges[g]) << g;
  }
  EXPECT_EQ(set.feature(4).name(), "B1") << "features are flat, group 0's first";
  EXPECT_EQ(set.group(3).name(), "Lone") << "a lone feature gets a plain group of its own name";
  ASSERT_EQ(set.group(3).size(), 1u);
  EXPECT_EQ(set.group(3)[0].name(), "Lone");
  for (int f = 0; f < set.featureCount(); ++f) {
    EXPECT_EQ(set.weight(f), 1.0);
    EXPECT_EQ(set.rating(f), 1) << "ratings stay 1 until the weights are loaded";
  }
  for (int g = 0; g < 4; ++g) {
    EXPECT_EQ(set.groupStatistics(g).restMean, 0);
    EXPECT_EQ(set.groupStatistics(g).frequency, 0.0);
  }
}

// Registering a second send-off group moves the index to the newer group, here 2. The older group
// does not go back to being normal.
TEST(FeatureSet, ASecondSpecialRegistrationMovesTheIndex) {
  TestFeatureSet set;
  set.addSendOff(fixedGroup("S1", 1, -1));
  set.addCheckmateIfCapture(fixedGroup("M", 1, -1));
  set.addSendOff(fixedGroup("S2", 1, -1));
  set.addFinished();
  EXPECT_EQ(set.sendOffGroup(), 2);
  EXPECT_EQ(set.checkmateIfCaptureGroup(), 1);
  EXPECT_FALSE(set.isNormalGroup(0)) << "the first send-off group stays special";
}

TEST(FeatureSet, AnEmptySetHasEmptyLists) {
  TestFeatureSet set;
  set.addFinished();
  EXPECT_EQ(set.groupCount(), 0);
  EXPECT_EQ(set.featureCount(), 0);
  EXPECT_TRUE(set.weights().empty());
  const NumEffectState state;
  EXPECT_EQ(set.annotate(state, test::contextAt(state), record::usi::strToMove("7g7f", state)), "");
}

// The group's pointer container throws on the null before anything is registered, so the set keeps
// no group for it.
TEST(FeatureSet, ANullFeatureIsRefusedByTheGroup) {
  TestFeatureSet set;
  try {
    set.add(std::unique_ptr<Feature>());
    FAIL() << "no exception";
  } catch (const boost::bad_pointer& e) {
    EXPECT_STREQ(e.what(), "Null pointer in 'push_back()'");
  }
  EXPECT_EQ(set.groupCount(), 0) << "nothing was registered";
  Group group("G");
  EXPECT_THROW(group.push_back(static_cast<Feature*>(nullptr)), boost::bad_pointer);
}

// Feature f gets rating 10·(f+1). Group Second spans indices 2..5, so its selected feature 1 is
// index 3, with rating 40. Group None selects nothing and gives 0.
TEST(FeatureSet, GroupRatingIsTheSelectedFeaturesRatingOrZero) {
  TestFeatureSet set;
  set.add(fixedGroup("None", 2, -1));
  set.add(fixedGroup("Second", 3, 1));
  set.addFinished();
  for (int f = 0; f < set.featureCount(); ++f) set.setWeight(f, test::weightForRating(10 * (f + 1)));
  const NumEffectState state;
  const MoveRatingContext context = test::contextAt(state);
  const Move move = record::usi::strToMove("7g7f", state);
  EXPECT_EQ(set.groupRating(state, context, move, 0), 0);
  EXPECT_EQ(set.groupRating(state, context, move, 1), 40) << "feature 1 of the group starting at index 2";
}

// Flat indices are A 0, B 1..2, Quiet 3..4 and C 5. A selects index 0 (50), B index 2 (50) and C
// index 5 (80); Quiet matches nothing and is not listed. The output is ordered by rating, highest
// first, and the tie at 50 prints B before A.
TEST(FeatureSet, AnnotateListsMatchingGroupsBestFirst) {
  TestFeatureSet set;
  set.add(fixedGroup("A", 1, 0, true));
  set.addCapture(fixedGroup("B", 2, 1, false));
  set.add(fixedGroup("Quiet", 2, -1, true));
  set.add(fixedGroup("C", 1, 0, true));
  set.addFinished();
  set.setWeight(0, test::weightForRating(50));
  set.setWeight(2, test::weightForRating(50));
  set.setWeight(5, test::weightForRating(80));

  const NumEffectState quiet;
  EXPECT_EQ(set.annotate(quiet, test::contextAt(quiet), record::usi::strToMove("7g7f", quiet)), "C 80  B 50  A 50");

  // BLACK to move and in check: the capture group, not effective in check, is left out.
  const NumEffectState check(zuk::test::stateFromSfen("4k4/9/9/9/4r4/9/9/9/4K4 b - 1"));
  ASSERT_TRUE(FeatureSet::isInCheck(check));
  EXPECT_EQ(set.annotate(check, test::contextAt(check), record::usi::strToMove("5i4i", check)), "C 80  A 50");
}

// The default state is the starting position, which is not in check. With BLACK's king removed,
// the same rook on 5e gives no check.
TEST(FeatureSet, InCheckNeedsAKingOnTheBoard) {
  EXPECT_FALSE(FeatureSet::isInCheck(NumEffectState()));
  EXPECT_TRUE(FeatureSet::isInCheck(NumEffectState(zuk::test::stateFromSfen("4k4/9/9/9/4r4/9/9/9/4K4 b - 1"))));
  EXPECT_FALSE(FeatureSet::isInCheck(NumEffectState(zuk::test::stateFromSfen("4k4/9/9/9/4r4/9/9/9/9 b - 1"))));
}

// Chase owns indices 1..3. 400·1.23456 is 493.8, printed as 494 at three significant digits even
// though the stream was set to 10. Names are right-aligned in 12 columns, so "Chase0" gets six
// spaces.
TEST(FeatureSet, ShowGroupPrintsWithPrecision3AndNameWidth12) {
  TestFeatureSet set;
  set.add(fixedGroup("First", 1, -1));
  set.add(fixedGroup("Chase", 2, -1));
  set.addFinished();
  set.setWeight(1, std::pow(10.0, 1.23456));
  std::ostringstream os;
  os.precision(10);
  set.showGroup(os, 1);
  EXPECT_EQ(os.str(), "      Chase0  494\n      Chase1  0\n") << "a plain group prints one line per feature";
}

// A group with no loaded statistics prints three zeros for each of its eight buckets and 0 for
// both trailing fields.
TEST(FeatureSet, StatisticsPrintZerosForEmptyBuckets) {
  TestFeatureSet set;
  set.add(fixedGroup("G", 1, -1));
  set.addFinished();
  std::ostringstream os;
  set.showStatistics(os);
  std::string expected = "G\t";
  for (int b = 0; b < 8; ++b) expected += "  0  0  0  ";
  expected += "\t0\t0\n";
  EXPECT_EQ(os.str(), expected);
}

}  // namespace
}  // namespace zuk::rating

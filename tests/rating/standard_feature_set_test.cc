// The engine's rating model: its composition against the table the data writer uses, its
// loading and shared instance, and its behaviour over the corpus with the data we generate.

#include "rating/standard_feature_set.h"

#include "rating/rating_consistency.h"
#include "rating/rating_corpus.h"
#include "rating/standard_groups.h"
#include "rating/standard_set_fixture.h"
#include "record/usi.h"
#include "state/hash_key.h"
#include "support/stderr_capture.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include <stdexcept>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace zuk::rating {
namespace {

TEST(StandardFeatureSet, FollowsTheCompositionTableGroupByGroup) {
  const StandardFeatureSet& set = zuk::test::neutralStandardSet();
  const auto& table = standardGroupTable();
  ASSERT_EQ(set.groupCount(), 61);
  ASSERT_EQ(set.featureCount(), 231651);
  int start = 0;
  for (int g = 0; g < set.groupCount(); ++g) {
    const StandardGroupRow& row = table[g];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(set.group(g).name(), row.name);
    EXPECT_EQ(set.featureRange(g).first, start);
    EXPECT_EQ(set.featureRange(g).last - set.featureRange(g).first, row.featureCount);
    EXPECT_EQ(static_cast<int>(set.group(g).size()), row.featureCount);
    EXPECT_EQ(set.effectiveInCheck(g), row.effectiveInCheck);
    EXPECT_EQ(set.group(g).effectiveInCheck(), row.effectiveInCheck);
    EXPECT_EQ(set.isNormalGroup(g), row.registration == FeatureSet::Registration::NORMAL);
    start += row.featureCount;
  }
  EXPECT_EQ(set.captureGroup(), 0);
  EXPECT_EQ(set.checkmateIfCaptureGroup(), 55);
  EXPECT_EQ(set.sendOffGroup(), 57);
  for (int g = 0; g < set.groupCount(); ++g) EXPECT_EQ(set.isNormalGroup(g), g != 0 && g != 55 && g != 57) << g;
}

TEST(StandardFeatureSet, RangesCheckpointsAndFeatureNames) {
  const StandardFeatureSet& set = zuk::test::neutralStandardSet();
  EXPECT_EQ(set.featureRange(0).first, 0);
  EXPECT_EQ(set.featureRange(0).last, 104);
  EXPECT_EQ(set.featureRange(1).first, 104);
  EXPECT_EQ(set.featureRange(2).first, 1616);
  EXPECT_EQ(set.featureRange(60).first, 231595);
  EXPECT_EQ(set.featureRange(60).last, 231651);

  // Group 56 is a plain group holding the one lone feature.
  const Group& rookDefense = set.group(56);
  EXPECT_EQ(typeid(rookDefense), typeid(Group));
  EXPECT_EQ(rookDefense.name(), "RookDefense");
  ASSERT_EQ(rookDefense.size(), 1u);
  EXPECT_EQ(rookDefense[0].name(), "RookDefense");

  // The groups after which a pruned rating makes its statistical checkpoints.
  const std::vector<std::pair<int, std::string>> checkpoints = {
      {7, "PatternU"},    {15, "ImmediateAddSupport"}, {23, "PatternBlockHI"}, {31, "PatternLL"},
      {39, "PatternURR"}, {47, "BigramA!X"},           {55, "CheckmateCap"}};
  for (const auto& [g, name] : checkpoints) EXPECT_EQ(set.group(g).name(), name) << g;

  const Group& pin = set.group(58);
  ASSERT_EQ(pin.name(), "PinAttack");
  const std::vector<std::pair<int, std::string>> pinNames = {{0, "TO>TO!"},  {7, "TO>TO!"},  {8, "TO>TO="},
                                                             {15, "TO>TO="}, {16, "TO>NY!"}, {3135, "HI>HI="}};
  for (const auto& [f, name] : pinNames) EXPECT_EQ(pin[f].name(), name) << f;

  const Group& escapePin = set.group(60);
  const char* const escapeNames[] = {"KI", "FU", "KY", "KE", "GI", "KA", "HI"};
  for (int f = 0; f < 56; ++f) EXPECT_EQ(escapePin[f].name(), escapeNames[f / 8]) << f;
}

// Everything rating may not leave changed in the rated position.
struct PositionRecord {
  state::NumEffectState state;
  hash::HashKey key;
  std::uint32_t pawnFiles[2];

  explicit PositionRecord(const state::NumEffectState& s)
      : state(s), key(hash::HashKey::fromState(s)), pawnFiles{s.pawnFileMask(BLACK), s.pawnFileMask(WHITE)} {}
  bool operator==(const PositionRecord& o) const {
    if (!(state == o.state) || state.turn() != o.state.turn() || !(key == o.key)) return false;
    for (int t = PTYPE_BASIC_MIN; t <= PTYPE_MAX; ++t)
      for (const Player p : {BLACK, WHITE})
        if (state.handCount(p, static_cast<Ptype>(t)) != o.state.handCount(p, static_cast<Ptype>(t))) return false;
    return pawnFiles[0] == o.pawnFiles[0] && pawnFiles[1] == o.pawnFiles[1];
  }
};

// With the generated data every feature's rating is 0, so nothing may rate a move otherwise, and
// no pruned rating may give a move up at any limit (each limit column at both its ends).
TEST(StandardFeatureSet, GeneratedDataRatesEveryCorpusMoveZeroAndLeavesThePositionAlone) {
  const StandardFeatureSet& set = zuk::test::neutralStandardSet();
  long moves = 0;
  for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) {
    state::NumEffectState state(entry.position);
    const MoveRatingContext context = zuk::test::corpusContext(entry, state);
    const bool inCheck = FeatureSet::isInCheck(state);
    const PositionRecord before(state);
    for (const Move move : zuk::test::corpusMoves(entry)) {
      const std::string where = entry.label + " " + record::usi::moveToStr(move);
      ++moves;
      for (int g = 0; g < set.groupCount(); ++g) {
        const int index = set.group(g).findMatch(state, move, context);
        ASSERT_LT(index, static_cast<int>(set.group(g).size())) << where << " " << set.group(g).name();
      }
      const RatedMove rated = set.rate(state, inCheck, context, move);
      ASSERT_EQ(rated.rating(), 0) << where;
      ASSERT_EQ(rated.optimisticRating(), 0) << where;
      for (int column = 0; column < 16; ++column)
        for (const int limit : {50 * column, 50 * column + 49})
          ASSERT_EQ(set.rateWithLimit(state, inCheck, context, limit, move).rating(), 0) << where << " " << limit;
    }
    RatedMoveVector all, pruned;
    set.generateRating(state, context, 800, all, true);
    for (const int limit : {0, 399, 799}) {
      pruned.clear();
      set.generateRating(state, context, limit, pruned, false);
      ASSERT_EQ(pruned.size(), all.size()) << entry.label << " " << limit;
    }
    ASSERT_TRUE(PositionRecord(state) == before) << entry.label;
  }
  EXPECT_GT(moves, 1000);
}

// The costs generateLogProb gives when every rating is 0: by rank, by the rating class of 0
// (above a limit of 600) and by the distance class 0 (above 700, full rating only).
struct ZeroRatingCost {
  int progress;
  int limit;
  bool fullRating;
  int rank;
  int cost;
};

TEST(StandardFeatureSet, GeneratedDataCostsFollowTheRankRatingAndDistanceRules) {
  const ZeroRatingCost rows[] = {
      {0, 0, false, 0, 1},       {0, 0, false, 1, 1},      {0, 261, false, 0, 262},   {0, 262, false, 0, 100},
      {0, 262, false, 1, 186},   {0, 262, false, 3, 186},  {0, 262, false, 4, 263},   {0, 700, false, 0, 100},
      {0, 700, false, 4, 213},   {0, 700, false, 8, 243},  {0, 700, false, 12, 247},  {0, 700, false, 16, 278},
      {0, 800, true, 0, 100},    {0, 800, true, 1, 186},   {0, 800, true, 4, 193},    {0, 800, true, 16, 193},
      {0, 800, false, 16, 249},  {1, 262, false, 1, 186},  {14, 271, false, 0, 272},  {14, 272, false, 0, 100},
      {15, 272, false, 1, 205},  {14, 700, false, 4, 270}, {14, 700, false, 16, 701}, {14, 904, false, 16, 383},
      {14, 904, false, 40, 433}, {14, 904, true, 40, 219}, {14, 904, true, 0, 100},
  };
  const StandardFeatureSet& set = zuk::test::neutralStandardSet();
  for (const ZeroRatingCost& row : rows) {
    int positions = 0;
    for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) {
      state::NumEffectState state(entry.position);
      MoveRatingContext context = zuk::test::corpusContext(entry, state);
      context.progress = row.progress;
      LogProbVector costs;
      set.generateLogProb(state, context, row.limit, costs, row.fullRating);
      RatedMoveVector all;
      set.generateRating(state, context, 800, all, true);
      ASSERT_EQ(costs.size(), all.size()) << entry.label << " limit " << row.limit;
      if (row.rank >= static_cast<int>(costs.size())) continue;
      ++positions;
      EXPECT_EQ(costs[row.rank].logProb, row.cost)
          << entry.label << " progress " << row.progress << " limit " << row.limit << " rank " << row.rank;
    }
    EXPECT_GT(positions, 0) << "rank " << row.rank;
  }
}

// The weight files of a home that ends in a separator are looked up under "/data/rating", with
// no double slash in the messages. One file missing: every call of instance() gives the loader's
// warning, then the error text without a line end, and throws; once the file is there, two
// threads calling at once share one build.
TEST(StandardFeatureSet, InstanceRetriesAFailedBuildAndIsBuiltOnce) {
  const zuk::test::TemporaryDirectory home;
  const std::string directory = home.path() + "/data/rating";
  writeNeutralRatingData(home.path() + "/data/rating");
  const std::string removed = home.path() + "/data/rating/PawnAttack.txt";
  const std::string weights = zuk::test::readFile(removed);
  boost::filesystem::remove(removed);
  const zuk::test::LibraryHomeScope scope(home.path() + "/");
  EXPECT_EQ(StandardFeatureSet::dataDirectory(), directory);
  for (int call = 0; call < 2; ++call) {
    zuk::test::StderrCapture errors;
    try {
      StandardFeatureSet::instance();
      ADD_FAILURE() << "no exception at call " << call;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "load failed " + directory + ": " + directory +
                                           "/PawnAttack.txt: the file cannot be read (No such file or directory)");
    }
    EXPECT_EQ(errors.text(), "warning: rating load failed PawnAttack 52 in " + directory + ": " + directory +
                                 "/PawnAttack.txt" + ": the file cannot be read (No such file or directory)\n" +
                                 "error: unable to load rating from " + directory)
        << call;
  }

  // A weight of 2 for the first PawnAttack feature shows the set read this directory.
  zuk::test::writeFile(removed, "2\n" + weights.substr(weights.find('\n') + 1));
  const StandardFeatureSet* seen[2] = {nullptr, nullptr};
  std::thread first([&] { seen[0] = &StandardFeatureSet::instance(); });
  std::thread second([&] { seen[1] = &StandardFeatureSet::instance(); });
  first.join();
  second.join();
  ASSERT_NE(seen[0], nullptr);
  EXPECT_EQ(seen[0], seen[1]);
  EXPECT_EQ(seen[0], &StandardFeatureSet::instance());
  EXPECT_EQ(seen[0]->weight(seen[0]->featureRange(52).first), 2.0);
  EXPECT_EQ(seen[0]->featureCount(), 231651);
}

TEST(StandardFeatureSet, AFailedLoadCanBeAccepted) {
  const zuk::test::TemporaryDirectory home;
  const zuk::test::LibraryHomeScope scope(home.path());
  zuk::test::StderrCapture errors;
  const StandardFeatureSet set(true);
  EXPECT_EQ(set.groupCount(), 61);
  EXPECT_EQ(errors.text().find("error:"), std::string::npos);
}

}  // namespace
}  // namespace zuk::rating

// Move costs: the single-move costs of the searcher's early phases and the costs of a whole
// rated list by rank, rating and distance from the best move.
#include "rating/feature_set.h"

#include "rating/scripted_features.h"
#include "record/usi.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zuk::rating {
namespace {

using state::NumEffectState;
using test::alwaysGroup;
using test::TestFeatureSet;

// One group that rates every move `rating`; no statistics beyond it, so nothing is given up.
struct UniformSet : TestFeatureSet {
  explicit UniformSet(int rating) {
    add(alwaysGroup("All", rating != 0));
    addFinished();
    setWeight(0, test::weightForRating(rating));
  }
};

const NumEffectState& initialPosition() {
  static const NumEffectState state;
  return state;
}

// A position with more than 500 moves for BLACK.
const NumEffectState& manyMoves() {
  static const NumEffectState state(zuk::test::stateFromSfen("R8/2K1S1SSk/4B4/9/9/9/9/9/1L1L1L3 b RBGSNLP3g3n17p 1"));
  return state;
}

TEST(MoveCost, SingleMoveCosts) {
  enum Kind { PLAIN, KING_ESCAPE, TAKE_BACK };
  const struct {
    Kind kind;
    int rating;
    int progress;
    int cost;
  } rows[] = {
      {PLAIN, -250, 0, 356},     {PLAIN, 50, 0, 356},         {PLAIN, 99, 0, 356},      {PLAIN, 100, 0, 337},
      {PLAIN, 999, 0, 120},      {PLAIN, 1000, 0, 78},        {PLAIN, 1099, 2, 92},     {PLAIN, 1100, 0, 65},
      {PLAIN, 1299, 0, 71},      {PLAIN, 5000, 15, 101},      {PLAIN, 5000, 0, 61},     {KING_ESCAPE, 450, 0, 181},
      {KING_ESCAPE, -1, 0, 203}, {KING_ESCAPE, 1000, 7, 110}, {TAKE_BACK, 250, 0, 208}, {TAKE_BACK, 999, 0, 89},
      {TAKE_BACK, 1300, 4, 65},
  };
  const Move move = record::usi::strToMove("7g7f", initialPosition());
  for (const auto& row : rows) {
    const UniformSet set(row.rating);
    MoveRatingContext context;
    context.make(initialPosition(), PieceMask(), PieceMask(), row.progress);
    const int cost = row.kind == PLAIN         ? set.logProb(initialPosition(), context, move)
                     : row.kind == KING_ESCAPE ? set.logProbKingEscape(initialPosition(), context, move)
                                               : set.logProbTakeBack(initialPosition(), context, move);
    EXPECT_EQ(cost, row.cost) << row.kind << " " << row.rating << " @" << row.progress;
  }
}

std::vector<int> costsOf(const FeatureSet& set, const NumEffectState& state, int progress, int limit, bool fullRating) {
  MoveRatingContext context;
  context.make(state, PieceMask(), PieceMask(), progress);
  LogProbVector out;
  set.generateLogProb(state, context, limit, out, fullRating);
  std::vector<int> costs;
  for (const MoveLogProb& m : out) costs.push_back(m.logProb);
  return costs;
}

TEST(MoveCost, TheBestMoveCosts100FromTheFirstRankThreshold) {
  const UniformSet set(0);
  EXPECT_EQ(costsOf(set, initialPosition(), 0, 262, false)[0], 100);
  EXPECT_EQ(costsOf(set, initialPosition(), 0, 261, false)[0], 262) << "a move the limit cannot afford: limit + 1";
  EXPECT_EQ(costsOf(set, initialPosition(), 0, 261, true)[0], 262);
}

TEST(MoveCost, ListCostsFollowTheRankGroups) {
  // Progress class 7 at limit 1200, every move rated -400 (rating class 0, whose rating rule
  // needs 1296): rank groups 0..18 are affordable, group 19 (from 1214) is not.
  const UniformSet set(-400);
  const std::vector<int> costs = costsOf(set, manyMoves(), 14, 1200, false);
  ASSERT_GT(costs.size(), 100u);
  const int costByRank[20] = {205, 270, 330, 361, 383, 394, 410, 418, 427, 438,
                              438, 452, 446, 445, 447, 463, 475, 472, 483, 485};
  EXPECT_EQ(costs[0], 100);
  for (int rank = 1; rank < 76; ++rank) EXPECT_EQ(costs[rank], costByRank[rank / 4]) << rank;
  for (std::size_t rank = 76; rank < costs.size(); ++rank) EXPECT_EQ(costs[rank], 1201) << rank;
  // Ranks 1..3 share group 0 with the best move; rank 4 begins group 1.
  EXPECT_EQ(costs[3], 205);
  EXPECT_EQ(costs[4], 270);
}

TEST(MoveCost, RatingRuleNeedsALimitAbove600) {
  // Rating 1300 is class 17, whose cost 61 applies from limit 82 at progress 0, but only above 600.
  const UniformSet set(1300);
  const std::vector<int> at600 = costsOf(set, initialPosition(), 0, 600, false);
  const std::vector<int> at601 = costsOf(set, initialPosition(), 0, 601, false);
  const std::vector<int> expected600 = {100, 186, 186, 186, 213, 213, 213, 213, 243, 243, 243, 243, 601};
  for (std::size_t i = 0; i < expected600.size(); ++i) EXPECT_EQ(at600[i], expected600[i]) << i;
  for (std::size_t i = 0; i < at601.size(); ++i) EXPECT_EQ(at601[i], 61) << i;
}

TEST(MoveCost, DistanceRuleOnlyWithFullRating) {
  // Every move rated -1000: rating class 0, and as the best, distance class 0 for all. At
  // progress 0 and limit 750 the rating rule (class 0 from 978) does not apply; the distance rule
  // (class 0 from 214, cost 193) does for every move but the best, with fullRating only.
  const UniformSet set(-1000);
  const std::vector<int> full = costsOf(set, initialPosition(), 0, 750, true);
  const std::vector<int> pruned = costsOf(set, initialPosition(), 0, 750, false);
  ASSERT_EQ(full.size(), 30u);
  ASSERT_EQ(pruned.size(), 30u) << "a limit of 750 prunes nothing rated -1000 with no later groups";
  const std::vector<int> withoutDistance = {100, 186, 186, 186, 213, 213, 213, 213, 243, 243, 243, 243, 247, 247, 247,
                                            247, 751, 751, 751, 751, 751, 751, 751, 751, 751, 751, 751, 751, 751, 751};
  EXPECT_EQ(pruned, withoutDistance);
  for (std::size_t i = 0; i < full.size(); ++i)
    EXPECT_EQ(full[i], i == 0 ? 100 : std::min(withoutDistance[i], 193)) << i;
  // At limit 2000 the distance rule never applies without fullRating either: rank 80 keeps the
  // rating rule's 263 (below the rank cost 295) instead of the distance cost 193.
  EXPECT_EQ(costsOf(set, manyMoves(), 0, 2000, false)[80], 263);
  EXPECT_EQ(costsOf(set, manyMoves(), 0, 2000, true)[80], 193);
}

TEST(MoveCost, NoMovesNoCosts) {
  const UniformSet set(0);
  // BLACK to move is mated: no candidate, so no cost.
  const NumEffectState mated(zuk::test::stateFromSfen("4k4/9/9/9/9/9/4p4/4g4/4K4 b - 1"));
  EXPECT_TRUE(costsOf(set, mated, 0, 1000, true).empty());
  EXPECT_TRUE(costsOf(set, mated, 0, 1000, false).empty());
}

}  // namespace
}  // namespace zuk::rating

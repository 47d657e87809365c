/*
 * Tests a set of rating feature groups about captures, effects and recent moves.
 * captureAndEffectGroups pairs each group with consistency options. The first test matches names,
 * sizes and in-check flags against standardGroupTable, with ShadowEffect checked apart. The second
 * runs checkGroupConsistency over the corpus and requires at least one selection. The third
 * requires three ways of computing the ImmediateAddSupport index to agree.
 */
#include "rating/bigram_features.h"
#include "rating/capture_features.h"
#include "rating/effect_features.h"
#include "rating/immediate_add_support.h"
#include "rating/rating_consistency.h"
#include "rating/rating_corpus.h"
#include "rating/standard_groups.h"
#include "record/usi.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zuk::rating {
namespace {

struct GroupCase {
  std::shared_ptr<Group> group;
  zuk::test::ConsistencyOptions options;
};

// A single RookDefense feature wrapped in a Group named "RookDefense".
std::shared_ptr<Group> rookDefenseGroup() {
  auto group = std::make_shared<Group>("RookDefense");
  group->push_back(new RookDefense());
  return group;
}

std::vector<GroupCase> captureAndEffectGroups() {
  // The two ordinary option sets differ only in bandCopies, which is 8 for most groups and 1 for
  // the rest.
  const zuk::test::ConsistencyOptions bands{.bandCopies = 8, .mayAlsoHold = {}, .anyNegativeMeansNone = false};
  const zuk::test::ConsistencyOptions single{.bandCopies = 1, .mayAlsoHold = {}, .anyNegativeMeansNone = false};
  // The recapture group prefers its second feature; the first holds whenever the second does.
  const zuk::test::ConsistencyOptions takeBack{
      .bandCopies = 1,
      .mayAlsoHold = [](int selected, int other) { return selected == 1 && other == 0; },
      .anyNegativeMeansNone = false};
  return {
      {std::make_shared<CaptureGroup>(), bands},
      {std::make_shared<TakeBackGroup>(), takeBack},
      {std::make_shared<FromEffectGroup>(), bands},
      {std::make_shared<PtypeAttackedGroup>(), bands},
      {std::make_shared<ImmediateAddSupportGroup>(), bands},
      {std::make_shared<ToSupportedGroup>(), bands},
      {std::make_shared<BigramAttackGroup>(1, true), single},
      {std::make_shared<BigramAttackGroup>(0, true), single},
      {std::make_shared<BigramAttackGroup>(1, false), single},
      {std::make_shared<BigramAttackGroup>(0, false), single},
      {std::make_shared<DropCapturedGroup>(), bands},
      {std::make_shared<ContinueCaptureGroup>(), bands},
      {std::make_shared<PawnAttackGroup>(), bands},
      {std::make_shared<BadLanceGroup>(), single},
      {rookDefenseGroup(), single},
      {std::make_shared<ShadowEffectGroup>(), single},
  };
}

TEST(CaptureAndEffectGroups, NamesSizesAndInCheckFlagsAreThoseOfTheStandardSet) {
  for (const GroupCase& c : captureAndEffectGroups()) {
    if (c.group->name() == "ShadowEffect") continue;  // only in the capture set
    const StandardGroupRow* row = nullptr;
    // The loop keeps the last row whose name matches.
    for (const StandardGroupRow& r : standardGroupTable())
      if (c.group->name() == r.name) row = &r;
    ASSERT_NE(row, nullptr) << c.group->name();
    EXPECT_EQ(static_cast<int>(c.group->size()), row->featureCount) << row->name;
    EXPECT_EQ(c.group->effectiveInCheck(), row->effectiveInCheck) << row->name;
  }
  // ShadowEffect has no row in the table, so its flag and its size of 2 are checked directly.
  EXPECT_FALSE(ShadowEffectGroup().effectiveInCheck());
  EXPECT_EQ(ShadowEffectGroup().size(), 2u);
}

TEST(CaptureAndEffectGroups, AgreeWithTheirOwnFeaturesOverTheCorpus) {
  for (const GroupCase& c : captureAndEffectGroups()) {
    SCOPED_TRACE(c.group->name());
    const zuk::test::ConsistencySummary summary = zuk::test::checkGroupConsistency(*c.group, c.options);
    // Each group must select some feature in the corpus; consistency alone would pass for a group
    // that never matches.
    EXPECT_GT(summary.selected, 0) << "the corpus never selects a feature";
  }
}

TEST(ImmediateAddSupportIndex, BothWaysAgreeOverTheCorpus) {
  long supported = 0;
  for (const zuk::test::CorpusPosition& entry : zuk::test::ratingCorpus()) {
    const state::NumEffectState state(entry.position);
    const MoveRatingContext context = zuk::test::corpusContext(entry, state);
    for (const Move move : zuk::test::corpusMoves(entry)) {
      // The walk result is the reference against which the other two ways are checked.
      const int byWalk = ImmediateAddSupport::indexByWalk(state, move, context);
      ASSERT_EQ(ImmediateAddSupport::indexByAttackedPieces(state, move, context), byWalk)
          << entry.label << " " << record::usi::moveToStr(move);
      ASSERT_EQ(ImmediateAddSupport::index(state, move, context), byWalk);
      // A negative index means no feature holds, so only indices of zero or more are counted.
      supported += byWalk >= 0;
    }
  }
  // At least one move must be supported, so the comparison is not made only on -1.
  EXPECT_GT(supported, 0);
}

}  // namespace
}  // namespace zuk::rating

#ifndef ZUK_TESTS_RATING_RATING_CONSISTENCY_H
#define ZUK_TESTS_RATING_RATING_CONSISTENCY_H

#include "rating/group.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

#include <functional>

namespace zuk::test {

struct CorpusPosition;

struct ConsistencyOptions {
  // Length of the runs of equal features that differ only in their progress class: 8 for a
  // group whose index ends in "+ progress class", 1 for a group without such copies.
  int bandCopies = 1;
  // Features allowed to hold beside the selected one: a group that chooses between two holding
  // features by preference says which (selected index, other index) pairs it means.
  std::function<bool(int selected, int other)> mayAlsoHold;
  // Whether every negative index means "none" (a group whose no-match value carries the
  // progress class); otherwise only -1 does.
  bool anyNegativeMeansNone = false;
};

// The context a rating test gets for a corpus position: its history, the pinned pieces of both
// sides and the entry's progress.
rating::MoveRatingContext corpusContext(const CorpusPosition& entry, const state::NumEffectState& state);

// Checks a group against its own features over every legal move of every corpus position, one
// warm context per position:
// - findMatch gives -1 (see anyNegativeMeansNone) or an index below the group's size;
// - the feature at that index holds by its own match;
// - no feature outside the index's run of progress copies holds (none at all for -1).
// The last check asks every feature of the group, so for large groups it runs on a fixed,
// spread-out share of the moves only (every move still gets the first two checks).
// Failures are reported as one GoogleTest failure that names the first few positions and moves.
// The summary tells how many moves were checked and for how many the group selected a feature,
// so that a caller can make sure the corpus exercises the group at all.
struct ConsistencySummary {
  long moves = 0;
  long selected = 0;
};
ConsistencySummary checkGroupConsistency(const rating::Group& group, const ConsistencyOptions& options = {});

}  // namespace zuk::test

#endif

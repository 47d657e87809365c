/*
 * Tests the rating corpus and the group consistency checker. The first test makes sure the corpus
 * holds every situation the groups must be checked in. The second runs the checker on the check,
 * open and block groups. The last feeds it groups whose findMatch is bent on purpose and expects
 * each fault to surface as a nonfatal GoogleTest failure carrying its own message.
 */
#include "rating/rating_consistency.h"

#include "rating/check_features.h"
#include "rating/rating_corpus.h"
#include "support/brute_force_moves.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace zuk::test {
namespace {

TEST(RatingCorpus, HoldsTheCasesTheGroupsMustMeet) {
  // Each flag becomes true once any entry shows the case. pinned is indexed by p == turn, so
  // pinned[1] stands for the side to move and pinned[0] for the opponent.
  bool blackToMove = false, whiteToMove = false, inCheck = false, pinned[2] = {false, false};
  bool promoted = false, noOwnKing = false, noOpponentKing = false, kingOnEdgeFile = false, history = false;
  for (const CorpusPosition& entry : ratingCorpus()) {
    const state::NumEffectState state(entry.position);
    const Player turn = state.turn();
    (turn == BLACK ? blackToMove : whiteToMove) = true;
    inCheck = inCheck || isKingAttacked(entry.position, turn);
    for (const Player p : {turn, alt(turn)}) pinned[p == turn] = pinned[p == turn] || state.pinnedPieces(p).any();
    promoted = promoted || state.promotedMask().any();
    noOwnKing = noOwnKing || state.kingSquareOf(turn).isPieceStand();
    noOpponentKing = noOpponentKing || state.kingSquareOf(alt(turn)).isPieceStand();
    const Position king = state.kingSquareOf(turn);
    // A king square on the piece stand means that side has no king on the board, so its file is
    // not read.
    kingOnEdgeFile = kingOnEdgeFile || (!king.isPieceStand() && (king.x() == 1 || king.x() == 9));
    history = history || !entry.history.empty();
    EXPECT_FALSE(corpusMoves(entry).empty()) << entry.label;
  }
  EXPECT_TRUE(blackToMove && whiteToMove);
  EXPECT_TRUE(inCheck);
  EXPECT_TRUE(pinned[0] && pinned[1]) << "pins of the mover and of the opponent";
  EXPECT_TRUE(promoted);
  EXPECT_TRUE(noOwnKing && noOpponentKing);
  EXPECT_TRUE(kingOnEdgeFile);
  EXPECT_TRUE(history);
}

TEST(RatingConsistency, HoldsForTheCheckOpenAndBlockGroups) {
  // The check group's features come in runs of 8 progress copies, and its no-match answers are
  // negative values other than -1, so it needs both options. The other two groups use the
  // defaults.
  checkGroupConsistency(rating::CheckGroup(), {.bandCopies = 8, .mayAlsoHold = {}, .anyNegativeMeansNone = true});
  checkGroupConsistency(rating::OpenGroup());
  checkGroupConsistency(rating::BlockGroup());
}

// Groups with the faults the checker is there to find.
class IndexOffByOne : public rating::BlockGroup {
 public:
  int findMatch(const state::NumEffectState& s, Move m, const rating::MoveRatingContext& c) const override {
    // Adds one to every answer and wraps at 16, so a no-match -1 becomes 0 and a match at 15 also
    // becomes 0. Either way the selected feature is expected not to hold.
    return (BlockGroup::findMatch(s, m, c) + 1) % 16;
  }
};
class IndexPastTheEnd : public rating::BlockGroup {
 public:
  int findMatch(const state::NumEffectState& s, Move m, const rating::MoveRatingContext& c) const override {
    // Turns the answer 5 into 16, one past the last of the 16 features, to trip the range check.
    return BlockGroup::findMatch(s, m, c) == 5 ? 16 : BlockGroup::findMatch(s, m, c);
  }
};
class NoneWhereOneHolds : public rating::BlockGroup {
 public:
  int findMatch(const state::NumEffectState& s, Move m, const rating::MoveRatingContext& c) const override {
    // Answers -1 where feature 0 holds. With no run to skip, the sweep over the other features
    // then finds feature 0 holding.
    return BlockGroup::findMatch(s, m, c) == 0 ? -1 : BlockGroup::findMatch(s, m, c);
  }
};
// Selects the right progress copy run but the features of one run are not all equal.
class CheckWithoutProgressCopies : public rating::CheckGroup {
 public:
  // Folds every negative answer to -1 and is checked with the default bandCopies of 1. The other
  // copies in the selected run are then no longer skipped and count as clashes.
  int findMatch(const state::NumEffectState& s, Move m, const rating::MoveRatingContext& c) const override {
    const int index = CheckGroup::findMatch(s, m, c);
    return index < 0 ? -1 : index;
  }
};

TEST(RatingConsistency, ReportsEachKindOfFault) {
  // EXPECT_NONFATAL_FAILURE catches the single ADD_FAILURE the checker raises and looks for the
  // given text in its message.
  EXPECT_NONFATAL_FAILURE(checkGroupConsistency(IndexOffByOne()), "which does not hold");
  EXPECT_NONFATAL_FAILURE(checkGroupConsistency(IndexPastTheEnd()), "gives index 16 of 16");
  EXPECT_NONFATAL_FAILURE(checkGroupConsistency(NoneWhereOneHolds()), "selects -1 but feature 0");
  // The check group's copies all hold together: read as a group without copies, they clash.
  EXPECT_NONFATAL_FAILURE(checkGroupConsistency(CheckWithoutProgressCopies()), "holds too");
}

}  // namespace
}  // namespace zuk::test

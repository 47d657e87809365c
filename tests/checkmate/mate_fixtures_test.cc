// The frozen seeded endgames of mate_fixtures.h (written by tools/mate_fixtures.cc), each also
// turned round.
#include "checkmate/mate_fixtures.h"

#include "checkmate/fixed_depth_searcher.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"
#include "support/text_of.h"

#include <gtest/gtest.h>

namespace zuk::checkmate {
namespace {

using test::MATE_FIXTURES;

std::vector<state::SimpleState> bothWays(const char* sfen) {
  const state::SimpleState s = test::stateFromSfen(sfen);
  return {s, test::flipped(s)};
}

// The recorded lengths still hold (a mate in 7 is only checked not to be shorter than 7).
TEST(MateFixturesTest, RecordedMateLengthsHold) {
  for (const test::MateFixture& fixture : MATE_FIXTURES) {
    for (const state::SimpleState& s : bothWays(fixture.sfen)) {
      const int shorter = fixture.mateLength == 0 ? 5 : fixture.mateLength - 2;
      EXPECT_EQ(test::referenceMateLength(s, shorter), 0) << fixture.sfen;
      if (fixture.mateLength != 0 && fixture.mateLength <= 5) {
        EXPECT_TRUE(test::referenceMatesWithin(s, fixture.mateLength)) << fixture.sfen;
      }
    }
  }
}

TEST(MateFixturesTest, DepthTwoAnswersOfMatesInThreeAndNoMates) {
  int pinned = 0;
  for (const test::MateFixture& fixture : MATE_FIXTURES) {
    if (fixture.mateLength != 3 && fixture.mateLength != 0) continue;
    for (const state::SimpleState& s : bothWays(fixture.sfen)) {
      state::NumEffectState state(s);
      Move best;
      const ProofDisproof answer = FixedDepthSearcher(state).attackOfTurn(2, best);
      EXPECT_EQ(test::textOf(answer), fixture.depthTwoAnswer) << fixture.sfen;
      if (answer.isProven()) {
        EXPECT_TRUE(test::referenceMoveMatesWithin(s, best, 3)) << fixture.sfen;
      }
      ++pinned;
    }
  }
  EXPECT_GT(pinned, 0);
}

// A guide that fits and checks is searched first and stays the mating move when it mates; a
// guide that does not fit leaves the search to find its own mate.
TEST(MateFixturesTest, GuidedAttacksOnTheMatesInThree) {
  for (const test::MateFixture& fixture : MATE_FIXTURES) {
    if (fixture.mateLength != 3) continue;
    for (const state::SimpleState& s : bothWays(fixture.sfen)) {
      SCOPED_TRACE(fixture.sfen);
      state::NumEffectState state(s);
      Move found;
      if (FixedDepthSearcher(state).attackOfTurn(2, found).isProven()) {
        Move guide = found;
        PieceStand pieces;
        EXPECT_EQ(FixedDepthSearcher(state).attackWithGuideOfTurn(2, guide, pieces), ProofDisproof::Checkmate());
        EXPECT_EQ(guide, found);
      }
      for (const Move mating : test::referenceMatingMoves(s, 3)) {
        Move guide = mating;
        PieceStand pieces;
        const ProofDisproof answer = FixedDepthSearcher(state).attackWithGuideOfTurn(2, guide, pieces);
        if (answer.isProven()) {
          EXPECT_TRUE(test::referenceMoveMatesWithin(s, guide, 3));
        }
      }
      // Not the side to move's move at all, and a pass: the plain search runs.
      for (const Move misfit : {Move::makePass(alt(s.turn())), MOVE_INVALID}) {
        Move guide = misfit;
        PieceStand pieces;
        const ProofDisproof answer = FixedDepthSearcher(state).attackWithGuideOfTurn(2, guide, pieces);
        EXPECT_EQ(test::textOf(answer), fixture.depthTwoAnswer);
        if (answer.isProven()) {
          EXPECT_TRUE(test::referenceMoveMatesWithin(s, guide, 3));
        }
      }
    }
  }
}

}  // namespace
}  // namespace zuk::checkmate

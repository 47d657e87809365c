#include "state/num_effect_state.h"

#include "state/full_state_comparison.h"
#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace zuk::state {
namespace {

using test::sameFullState;

// The one-way moves of the game history against a fresh rebuild from the plain position after
// the same moves, over random legal games; the change sets of each move cover what it changed.
TEST(OneWayMakeMove, RandomGamesEqualAFreshRebuildAfterEveryMove) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    SimpleState plain(HIRATE);
    NumEffectState state(plain);
    for (int ply = 0; ply < 160; ++ply) {
      const std::vector<Move> moves = test::bruteForceLegalMoves(plain);
      if (moves.empty()) break;
      // Now and then a pass, which the game history plays too.
      const Move move = rng() % 23 == 0 ? Move::makePass(plain.turn()) : moves[rng() % moves.size()];
      const NumEffectState before = state;
      plain.makeMove(move);
      state.makeMove(move);
      ASSERT_TRUE(sameFullState(state, NumEffectState(plain), false)) << "seed " << seed << " ply " << ply << move;
      ASSERT_TRUE(state.isConsistent(true)) << "seed " << seed << " ply " << ply;
      if (!move.isPass()) {
        ASSERT_TRUE(state.isConsistentAfterMove(before, move, true)) << "seed " << seed;
      }
    }
  }
}

TEST(OneWayMoves, PawnFilesFollowAndTheTurnStays) {
  // A BLACK pawn on 7-4 takes a WHITE pawn on 7-3 and promotes.
  NumEffectState state(test::stateFromSfen("4k4/9/2p6/2P6/9/9/9/9/4K4 b -", BLACK));
  ASSERT_TRUE(state.isPawnMaskSet(BLACK, 7) && state.isPawnMaskSet(WHITE, 7));
  state.doCaptureMove(Position(7, 4), Position(7, 3), state.boardWord(Position(7, 3)), Move::PROMOTION_BIT);
  EXPECT_FALSE(state.isPawnMaskSet(BLACK, 7));
  EXPECT_FALSE(state.isPawnMaskSet(WHITE, 7));
  EXPECT_EQ(state.turn(), BLACK);
  EXPECT_EQ(state.boardWord(Position(7, 3)).ptypeO(), newPtypeO(BLACK, PPAWN));

  // The drop sets the file bit of the side to move; makeMove then flips the turn.
  state.makeMove(Move(Position(7, 5), PAWN, BLACK));
  EXPECT_TRUE(state.isPawnMaskSet(BLACK, 7));
  EXPECT_EQ(state.turn(), WHITE);
  EXPECT_TRUE(state.isConsistent(true));
}

// The records that apply fills, read directly as a caller with its own undo stack would.
TEST(ApplyRevert, RecordsNameThePiecesAndRevertRestoresEverything) {
  NumEffectState state(test::stateFromSfen("4k4/9/9/9/4+r4/4G4/9/9/4K4 w r", BLACK));
  const NumEffectState before = state;
  {
    DropUndoRecord record;
    state.applyDrop<WHITE>(Position(1, 5), ROOK, record);
    EXPECT_EQ(record.ptypeO, newPtypeO(WHITE, ROOK));
    EXPECT_EQ(record.maskIndex, 1);
    EXPECT_EQ(record.maskBit, 1u << (record.number - 32));
    EXPECT_TRUE(record.oldPiece.square().isPieceStand());
    EXPECT_EQ(state.boardWord(Position(1, 5)).number(), record.number);
    state.revertDrop<WHITE>(Position(1, 5), ROOK, record);
    EXPECT_TRUE(sameFullState(state, before, true));
  }
  {
    CaptureUndoRecord record;
    const Piece gold = state.boardWord(Position(5, 6));
    state.applyCapture<WHITE>(Position(5, 5), Position(5, 6), gold, 0, record);
    EXPECT_EQ(record.capturedNumber, gold.number());
    EXPECT_EQ(record.capturedMaskWord, gold.number() >> 5);
    EXPECT_EQ(record.capturedMaskBit, 1u << (gold.number() & 31));
    EXPECT_EQ(record.capturedPtypeO, newPtypeO(BLACK, GOLD));
    EXPECT_EQ(record.newPtypeO, newPtypeO(WHITE, PROOK));
    EXPECT_EQ(state.pieceWord(gold.number()).ptypeO(), newPtypeO(WHITE, GOLD));
    EXPECT_TRUE(state.isConsistent(true));
    state.revertCapture<WHITE>(Position(5, 5), Position(5, 6), gold, record);
    EXPECT_TRUE(sameFullState(state, before, true));
  }
}

}  // namespace
}  // namespace zuk::state

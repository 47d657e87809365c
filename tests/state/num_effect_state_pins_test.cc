/*
 * Tests NumEffectState's pin bookkeeping, computing for each king which pieces stand alone between
 * it and an opponent's long-range line. pinMask holds both the king owner's pinned pieces and
 * opponent pieces whose move would uncover a check. pinnedPieces and pinnedPiecesByEffect narrow
 * that mask to the owner's pieces on the board. kingLineEnd stores, for each of eight directions,
 * the first occupied or border cell seen from the king. Fixed cases cover which pieces and lines
 * count, and random positions are checked against walk-based references.
 */
#include "player_shorthand.h"
#include "state/attack_reference.h"
#include "state/num_effect_state.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <random>

namespace zuk::state {
namespace {

using test::placePieces;

// Numbers of the pieces on the given squares, so an expected mask can be written as squares.
PieceMask numbersAt(const SimpleState& s, std::initializer_list<Position> squares) {
  PieceMask mask;
  for (Position p : squares) mask.set(s.boardWord(p).number());
  return mask;
}

TEST(PinsTest, InitialPositionHasNoPinsAndKnownKingLines) {
  const NumEffectState state;
  EXPECT_TRUE(state.pinMask(BLACK).none());
  EXPECT_TRUE(state.pinMask(WHITE).none());
  // Down-right, down and down-left end on the border; up ends on the pawn of the king's file.
  const int expected[8] = {75, 91, 107, 74, 106, 56, 88, 120};
  for (int d = 0; d < 8; ++d) {
    EXPECT_EQ(state.kingLineEnd(BLACK, static_cast<Direction>(d)).index(), expected[d]) << d;
    // WHITE's lines are BLACK's turned half round the board.
    EXPECT_EQ(state.kingLineEnd(WHITE, static_cast<Direction>(d)).index(), 172 - expected[7 - d]) << d;
  }
}

struct NumEffectStatePinsPinCase {
  const char* name;
  SimpleState position;
  Player king;
  std::initializer_list<Position> pinned;  // the whole pin mask of that king
};

TEST(PinsTest, Fixtures) {
  const NumEffectStatePinsPinCase cases[] = {
      {"own silver between the king and a rook on the file",
       placePieces({{B, 5, 9, KING}, {B, 5, 7, SILVER}, {W, 5, 2, ROOK}, {W, 1, 1, KING}}),
       B,
       {Position(5, 7)}},
      {"opponent silver between its own bishop and the king blocks a discovered check",
       placePieces({{B, 5, 9, KING}, {W, 7, 7, SILVER}, {W, 9, 5, BISHOP}, {W, 1, 1, KING}}),
       B,
       {Position(7, 7)}},
      {"two pieces between king and rook pin nothing",
       placePieces({{B, 5, 9, KING}, {B, 5, 7, SILVER}, {B, 5, 5, GOLD}, {W, 5, 2, ROOK}, {W, 1, 1, KING}}),
       B,
       {}},
      {"an opponent lance below the king runs away from it",
       placePieces({{B, 5, 3, KING}, {B, 5, 5, GOLD}, {W, 5, 8, LANCE}, {W, 1, 1, KING}}),
       B,
       {}},
      {"an opponent lance above the king pins",
       placePieces({{B, 5, 5, KING}, {B, 5, 3, GOLD}, {W, 5, 1, LANCE}, {W, 1, 1, KING}}),
       B,
       {Position(5, 3)}},
      {"a promoted lance has no line",
       placePieces({{B, 5, 5, KING}, {B, 5, 3, GOLD}, {W, 5, 1, PLANCE}, {W, 1, 1, KING}}),
       B,
       {}},
      {"a promoted rook pins along its lines",
       placePieces({{B, 5, 5, KING}, {B, 3, 5, GOLD}, {W, 1, 5, PROOK}, {W, 9, 1, KING}}),
       B,
       {Position(3, 5)}},
      {"a promoted rook's diagonal step is no line",
       placePieces({{B, 5, 5, KING}, {B, 4, 4, GOLD}, {W, 3, 3, PROOK}, {W, 9, 1, KING}}),
       B,
       {}},
      {"a rook next to the king pins nothing", placePieces({{B, 5, 5, KING}, {W, 5, 4, ROOK}, {W, 9, 1, KING}}), B, {}},
      {"WHITE king: pinned piece and discoverer on two lines",
       placePieces(
           {{W, 5, 1, KING}, {W, 5, 3, GOLD}, {B, 5, 8, LANCE}, {B, 3, 3, PAWN}, {B, 1, 5, BISHOP}, {B, 9, 9, KING}}),
       W,
       {Position(5, 3), Position(3, 3)}},
  };
  for (const NumEffectStatePinsPinCase& c : cases) {
    SCOPED_TRACE(c.name);
    const NumEffectState state(c.position);
    const PieceMask expected = numbersAt(c.position, c.pinned);
    EXPECT_EQ(state.pinMask(c.king), expected);
    // pinnedPieces keeps only the king owner's pieces. In the second case the opponent's silver is
    // in pinMask but not in pinnedPieces.
    EXPECT_EQ(state.pinnedPieces(c.king), expected & state.onBoardMask(c.king));
    EXPECT_EQ(state.pinnedPiecesByEffect(state.kingSquareOf(c.king), c.king), expected & state.onBoardMask(c.king));
    // In every case here the other king has nothing pinned.
    EXPECT_TRUE(state.pinMask(alt(c.king)).none());
  }
}

TEST(PinsTest, MissingKingHasNoPinsAndKeepsItsKingLines) {
  const NumEffectState oneKing(placePieces({{B, 5, 9, KING}, {W, 5, 5, ROOK}, {B, 5, 7, GOLD}}));
  // BLACK's gold on 5-7 stands between its king and WHITE's rook on 5-5, so BLACK has a pin; WHITE
  // has no king and no pins.
  EXPECT_FALSE(oneKing.pinMask(BLACK).none());
  EXPECT_TRUE(oneKing.pinMask(WHITE).none());
  // Without a king, each of WHITE's line ends is index 0.
  for (int d = 0; d < 8; ++d) EXPECT_EQ(oneKing.kingLineEnd(WHITE, static_cast<Direction>(d)).index(), 0);

  NumEffectState state;
  const NumEffectState before = state;
  // computePins for a king square on the stand returns no pins and leaves the stored lines
  // unchanged.
  EXPECT_TRUE(state.computePins(Position::STAND(), WHITE).none());
  for (int d = 0; d < 8; ++d)
    EXPECT_EQ(state.kingLineEnd(WHITE, static_cast<Direction>(d)),
              before.kingLineEnd(WHITE, static_cast<Direction>(d)));
}

// The king lines, walked on the board.
void expectKingLinesByWalk(const NumEffectState& state, Player p) {
  const Position king = state.kingSquareOf(p);
  for (int d = 0; d < 8; ++d) {
    // A stand result means the walk reached the border without finding a piece.
    Position end = test::firstOccupiedFrom(state, king, 7 - d);
    const Position stored = state.kingLineEnd(p, static_cast<Direction>(d));
    if (end.isPieceStand()) {
      // In that case the stored end must be the border cell, with the cell before it either empty
      // or the king's own square.
      EXPECT_TRUE(state.boardWord(stored).isEdge()) << d;
      // The border cell right after the last square of the line.
      const test::Step step = test::directionStep(7 - d);
      const Position beforeEdge = stored - Offset(step.dx, step.dy);
      EXPECT_TRUE(beforeEdge == king || state.boardWord(beforeEdge).isEmptyCell()) << d;
    } else {
      EXPECT_EQ(stored, end) << d;
    }
  }
}

TEST(PinsTest, MatchBoardWalksOnRandomPositions) {
  for (unsigned seed = 1; seed <= 400; ++seed) {
    std::mt19937 rng(seed);
    test::RandomPositionOptions options;
    // Hand share varies from 0 to 69 percent across seeds.
    options.handPercent = static_cast<int>(rng() % 70);
    // Every fourth seed uses a played game of 30 to 79 plies instead of a random placement.
    const SimpleState s = seed % 4 == 0 ? test::randomGamePosition(rng, 30 + static_cast<int>(seed % 50))
                                        : test::randomPosition(rng, options);
    const NumEffectState state(s);
    for (const Player p : {BLACK, WHITE}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " player " << p << "\n" << s);
      const PieceMask expected = test::pinsByWalk(s, p);
      ASSERT_EQ(state.pinMask(p), expected);
      ASSERT_EQ(state.pinnedPiecesByEffect(state.kingSquareOf(p), p), expected & state.onBoardMask(p));
      expectKingLinesByWalk(state, p);
      NumEffectState copy = state;
      // Recomputing the pins on a copy must change nothing, so the built state already holds what
      // a fresh recompute gives.
      copy.recomputePins(p);
      ASSERT_TRUE(copy == state);
    }
  }
}

}  // namespace
}  // namespace zuk::state

/*
 * Checks the rook, bishop and lance mobility terms of a position. Fixed SFEN cases give each term
 * for BLACK and its negation once the board is turned with the colours exchanged. Random positions
 * are compared with a direct walk along every line, scored through tables written out in the test.
 * termsOf builds the NumEffectState from a SimpleState and collects the three sums that both tests
 * compare.
 */
#include "eval/mobility_terms.h"

#include "support/flip.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zuk::eval {
namespace {

using state::NumEffectState;
using state::SimpleState;

// The three mobility sums of one position, with BLACK's pieces counting positive.
struct Terms {
  int rook, bishop, lance;
};

Terms termsOf(const SimpleState& s) {
  const NumEffectState state(s);
  return {rookMobility(state), bishopMobility(state), lanceMobility(state)};
}

// Each row for BLACK as written and, turned round with the colours exchanged, negated.
TEST(MobilityTermsTest, Cases) {
  struct Case {
    const char* name;
    const char* sfen;
    Terms terms;
  };
  // Traced through the tables below: a centre rook reaches 8 squares on each line, giving 17 + 27
  // = 44; promoted, 8 + 12 = 20. A centre bishop reaches 16 squares, giving 27. A lance with two
  // empty squares and an opponent's piece reaches 3, giving 6. The corner promoted bishop reaches
  // only the opponent's pawn, 1, giving -30.
  const Case cases[] = {
      {"initial position", "startpos", {0, 0, 0}},
      {"BLACK's rook of the initial position",
       "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
       {-40, 0, 0}},
      // WHITE's rook now reaches file 1 along its rank: count 8 (27) instead of 6 (21).
      {"BLACK's bishop of the initial position",
       "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1",
       {-6, -60, 0}},
      {"BLACK's lance of the initial position",
       "1nsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/1NSGKGSNL b - 1",
       {0, 0, -7}},
      {"rook with open lines from the centre", "8k/9/9/9/4R4/9/9/9/K8 b - 1", {44, 0, 0}},
      {"promoted rook with open lines from the centre", "8k/9/9/9/4+R4/9/9/9/K8 b - 1", {20, 0, 0}},
      {"rook in the corner between own pieces", "7GR/8G/9/9/9/9/9/9/k3K4 b - 1", {-61 - 72, 0, 0}},
      {"lance behind an own piece", "4k4/9/9/9/9/9/9/8G/K7L b - 1", {0, 0, -10}},
      {"lance meeting an opponent's piece after two empty squares", "4k4/9/9/9/9/8p/9/9/K7L b - 1", {0, 0, 6}},
      {"bishop with open diagonals from the centre", "8k/9/9/9/4B4/9/9/9/4K4 b - 1", {0, 27, 0}},
      {"promoted bishop on a diagonal ending on an opponent's piece", "k8/9/9/9/9/9/9/1p7/+B3K4 b - 1", {0, -30, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SimpleState s = zuk::test::stateFromSfen(c.sfen);
    const Terms black = termsOf(s);
    EXPECT_EQ(black.rook, c.terms.rook);
    EXPECT_EQ(black.bishop, c.terms.bishop);
    EXPECT_EQ(black.lance, c.terms.lance);
    const Terms white = termsOf(zuk::test::flipped(s));
    EXPECT_EQ(white.rook, -c.terms.rook);
    EXPECT_EQ(white.bishop, -c.terms.bishop);
    EXPECT_EQ(white.lance, -c.terms.lance);
  }
  EXPECT_EQ(scaledMobility(44, 0, 0), 672);
}

// Against a plain walk of every line on the board, with the tables written out again.
int walkReach(const SimpleState& s, Piece piece, int dx, int dy) {
  // Counts the empty squares from the piece along one direction. The walk stops at the edge, or at
  // a piece, which adds one more square only if it belongs to the opponent.
  int x = piece.square().x() + dx;
  int y = piece.square().y() + dy;
  int count = 0;
  while (x >= 1 && x <= 9 && y >= 1 && y <= 9) {
    const Piece there = s.boardWord(Position(x, y));
    if (there.isPiece()) return count + (there.owner() != piece.owner() ? 1 : 0);
    ++count;
    x += dx;
    y += dy;
  }
  return count;
}

TEST(MobilityTermsTest, AgreeWithAWalkOverEveryLineOfRandomPositions) {
  const int rookV[9] = {-61, -43, -22, -9, -2, 9, 12, 17, 17};
  const int rookH[9] = {-72, -47, -18, 4, 10, 28, 21, 27, 27};
  const int prookV[9] = {-45, -26, -17, -13, -1, 1, 10, 8, 8};
  const int prookH[9] = {-35, -23, -16, -10, -4, 4, 11, 12, 12};
  const int bishop[17] = {-60, -30, -6, 2, 4, 8, 10, 12, 12, 13, 15, 17, 19, 21, 23, 25, 27};
  const int pbishop[17] = {-39, -30, -9, -6, -2, 2, 0, 5, 13, 15, 17, 19, 21, 23, 25, 27, 29};
  const int lance[9] = {-10, -7, 2, 6, 18, 25, 27, 24, 24};
  std::mt19937 rng(35);
  for (int round = 0; round < 200; ++round) {
    const SimpleState s = zuk::test::randomPosition(rng);
    Terms expected{0, 0, 0};
    // In this range, numbers 38 and 39 are rooks, 36 and 37 bishops, and 32 to 35 lances.
    for (int n = 32; n < 40; ++n) {
      const Piece p = s.pieceWord(n);
      // Pieces not in use or held in hand have no lines to walk.
      if (!s.isPieceInUse(n) || !p.isOnBoard()) continue;
      const int sign = p.owner() == BLACK ? 1 : -1;
      if (n >= 38) {
        // Up and down together cover at most 8 squares of a file, matching the nine table entries.
        const int v = walkReach(s, p, 0, -1) + walkReach(s, p, 0, 1);
        const int h = walkReach(s, p, 1, 0) + walkReach(s, p, -1, 0);
        expected.rook += sign * (p.isPromoted() ? prookV[v] + prookH[h] : rookV[v] + rookH[h]);
      } else if (n >= 36) {
        // The four diagonals reach at most 16 squares, matching the 17 bishop entries.
        const int c = walkReach(s, p, 1, 1) + walkReach(s, p, 1, -1) + walkReach(s, p, -1, 1) + walkReach(s, p, -1, -1);
        expected.bishop += sign * (p.isPromoted() ? pbishop[c] : bishop[c]);
      } else if (!p.isPromoted()) {
        // A lance walks forward only: toward smaller y for BLACK, larger y for WHITE.
        expected.lance += sign * lance[walkReach(s, p, 0, p.owner() == BLACK ? -1 : 1)];
      }
    }
    const Terms got = termsOf(s);
    ASSERT_EQ(got.rook, expected.rook) << round;
    ASSERT_EQ(got.bishop, expected.bishop) << round;
    ASSERT_EQ(got.lance, expected.lance) << round;
  }
}

}  // namespace
}  // namespace zuk::eval

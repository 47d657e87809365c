// The king-area terms of the feature library that the evaluation leaves out: the squares of each
// king's 5 x 5 area, its eight neighbours and the effect counts of the area. Their tables are
// filled here through their set-ups and zeroed again after each test.
#include "eval/ml/evaluation_harness.h"
#include "eval/ml/family_fixture.h"
#include "eval/ml/king25_area_squares.h"
#include "eval/ml/king25_effect_counts.h"
#include "eval/ml/king8_neighbours.h"
#include "eval/ml/king_area_terms.h"
#include "eval/ml/outside_terms_fixture.h"
#include "move_generation/all_moves.h"
#include "support/flip.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuk::eval::ml {
namespace {

using state::NumEffectState;
using test::position;

using OutsideKingTermsTest = test::OutsideTermsTest;
using test::oneHotWeights;
using test::randomWeights;

// Fills every table of this file with seeded random weights (the caller's tables of
// King25EmptyUnsupported too).
void fillAllRandom(King25EmptyUnsupported::Table& first, King25EmptyUnsupported::Table& second) {
  std::uint32_t seed = 11;
  auto next = [&](int count) { return randomWeights(count, seed++); };
  King25EmptyUnsupported::setUp(*next(15), first);
  King25EmptyUnsupported::setUp(*next(15), second);
  for (int i = 0; i < King25EmptySquare::INSTANCES; ++i) King25EmptySquare::setUp(*next(1125), i);
  for (int i = 0; i < King25EffectSquare::INSTANCES; ++i) King25EffectSquare::setUp(*next(360), i);
  for (int i = 0; i < King8EmptyNeighbour::INSTANCES; ++i) King8EmptyNeighbour::setUp(*next(32), i);
  for (int i = 0; i < King8OwnNeighbour::INSTANCES; ++i) King8OwnNeighbour::setUp(*next(32), i);
  King8NeighbourLiberty::setUp(*next(320));
  King8EmptyNeighbourY::setUp(*next(640));
  King25EffectAttackDirect::setUp(*next(2176));
}

TEST(KingAreaClassesTest, EffectAndNeighbourClassesFromTheCounts) {
  struct Case {
    int own, opp, q, empty, ownPiece;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 0}, {1, 0, 1, 0, 0}, {4, 0, 2, 0, 0},  // unopposed: q caps at 2
      {1, 1, 5, 3, 1},                                    // the king alone against one attacker
      {2, 1, 6, 1, 1}, {3, 1, 7, 1, 1}, {5, 1, 7, 1, 1},  // more guards than attackers
      {2, 2, 5, 2, 1}, {1, 2, 4, 3, 3}, {2, 3, 4, 2, 2},  // as many or more attackers
      {0, 3, 3, 2, 2}, {0, 1, 4, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "own " << c.own << " opp " << c.opp);
    EXPECT_EQ(effectClass(c.own, c.opp), c.q);
    EXPECT_EQ(emptyNeighbourClass(c.own, c.opp), c.empty);
    EXPECT_EQ(ownNeighbourClass(c.own, c.opp), c.ownPiece);
  }
}

// BLACK's king on 5i with a gold on 6i covering 5h, 6h, 7h and 7i; WHITE's king alone on 5a.
constexpr const char* GOLD_BESIDE_KING = "4k4/9/9/9/9/9/9/9/3GK4 b - 1";

TEST_F(OutsideKingTermsTest, EmptyUnsupportedCountsSquaresOnlyTheKingOrNothingDefends) {
  // Squares counted per cell 3 (dy + 2) + |dx|. BLACK: rank g all five; on rank h 4h (the king
  // alone) and 3h (nothing) but not 5h, 6h, 7h (the gold); on rank i 4i and 3i but not the
  // occupied 5i and 6i nor 7i (the gold). WHITE: every empty square of its area.
  const int black[15] = {1, 2, 2, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0};
  const int white[15] = {1, 2, 2, 1, 2, 2, 0, 2, 2, 0, 0, 0, 0, 0, 0};
  const NumEffectState state = position(GOLD_BESIDE_KING);
  for (int cell = 0; cell < 15; ++cell) {
    SCOPED_TRACE(cell);
    King25EmptyUnsupported::Table first{}, second{};
    first[cell] = 1;
    second[cell] = 7;
    const std::array<int, 4> expected = {black[cell], -white[cell], 7 * black[cell], -7 * white[cell]};
    EXPECT_EQ(King25EmptyUnsupported::eval(state, first, second), expected);
    EXPECT_EQ(King25EmptyUnsupported::king25EmptyUnsupported<BLACK>(state, second), 7 * black[cell]);
    EXPECT_EQ(King25EmptyUnsupported::king25EmptyUnsupported<WHITE>(state, first), -white[cell]);
  }
  // The library's two fixed tables are never filled.
  EXPECT_EQ(King25EmptyUnsupported::evalFixed(state, 0), (std::array<int, 2>{0, 0}));
  EXPECT_EQ(King25EmptyUnsupported::evalFixed(state, 1), (std::array<int, 2>{0, 0}));
}

TEST_F(OutsideKingTermsTest, EmptySquareIndexFoldsFilesToTheKingsHalf) {
  struct Case {
    Player p;
    Position king, square;
    int index;
  };
  const Case cases[] = {
      {BLACK, Position(5, 9), Position(3, 7), ((4 * 9) + 8) * 25 + 0 * 5 + 0},
      {BLACK, Position(5, 9), Position(6, 9), ((4 * 9) + 8) * 25 + 3 * 5 + 2},
      // A king on file 8 reads as file 2, the square's file mirrored along.
      {BLACK, Position(8, 8), Position(9, 7), ((1 * 9) + 7) * 25 + 1 * 5 + 1},
      {BLACK, Position(2, 8), Position(1, 7), ((1 * 9) + 7) * 25 + 1 * 5 + 1},
      // WHITE's king on 2b is on file 8 in its own view, on 5a like BLACK's on 5i.
      {WHITE, Position(2, 2), Position(1, 1), ((1 * 9) + 7) * 25 + 1 * 5 + 3},
      {WHITE, Position(5, 1), Position(4, 1), ((4 * 9) + 8) * 25 + 3 * 5 + 2},
      {WHITE, Position(5, 5), Position(7, 3), ((4 * 9) + 4) * 25 + 0 * 5 + 4},
  };
  for (const Case& c : cases) EXPECT_EQ(King25EmptySquare::index(c.p, c.king, c.square), c.index) << c.king;
}

TEST_F(OutsideKingTermsTest, EmptySquareSumsTheEmptySquaresOfBothAreas) {
  // Cell 1100 is 3g for BLACK's king on 5i and 7c for WHITE's on 5a; instance 1 keeps its own.
  King25EmptySquare::setUp(*oneHotWeights(1125, 1100), 0);
  King25EmptySquare::setUp(*oneHotWeights(1125, 1100, 5), 1);
  EXPECT_EQ(King25EmptySquare::eval(position("4k4/9/9/9/9/9/9/9/4K4 b - 1"), 0), 0);
  EXPECT_EQ(King25EmptySquare::eval(position("4k4/9/9/9/9/9/6P2/9/4K4 b - 1"), 0), -1);
  EXPECT_EQ(King25EmptySquare::eval(position("4k4/9/9/9/9/9/6P2/9/4K4 b - 1"), 1), -5);
  EXPECT_EQ(King25EmptySquare::eval(position("4k4/9/2p6/9/9/9/9/9/4K4 b - 1"), 0), 1);
}

// Plays seeded random games from the harness starts, carrying the value move by move, and
// compares it with a fresh evaluation at every ply.
TEST_F(OutsideKingTermsTest, EmptySquareCarriedThroughWholeGamesMatchesAFreshSum) {
  King25EmptySquare::setUp(*randomWeights(1125, 3), 0);
  std::mt19937 generator(17);
  int captures = 0;
  for (const std::string& start : test::harnessStarts())
    for (int game = 0; game < 3; ++game) {
      NumEffectState state = test::positionOf(start);
      int value = King25EmptySquare::eval(state, 0);
      for (int ply = 0; ply < 150; ++ply) {
        move_generation::MoveVector moves;
        move_generation::generateAllLegalMoves(state, moves);
        if (moves.empty()) break;
        const Move move = moves[generator() % moves.size()];
        state.makeMove(move);
        value = King25EmptySquare::evalWithUpdate(state, move, value, 0);
        captures += move.isCapture();
        ASSERT_EQ(value, King25EmptySquare::eval(state, 0)) << start << " game " << game << " ply " << ply;
      }
    }
  EXPECT_GT(captures, 50);
}

TEST_F(OutsideKingTermsTest, EffectSquareRatesEachAreaSquareByOccupantAndEffects) {
  // BLACK's king on 5i, its gold on 5h, WHITE's silver on 4g covering 3h, 4h and 5h. Cells of
  // BLACK's king, 120 p + 15 q + 5 |dx| + dy + 2:
  const NumEffectState state = position("4k4/9/9/9/9/9/5s3/4G4/4K4 b - 1");
  struct Case {
    const char* square;
    int cell;
  };
  const Case cases[] = {
      {"5i", 120 + 15 * 1 + 0 + 2},  // the king, guarded by the gold: own 1
      {"5h", 120 + 15 * 5 + 0 + 1},  // the gold: own 1 (the king), opp 1
      {"4h", 0 + 15 * 6 + 5 + 1},    // empty: own 2 (king and gold), opp 1
      {"4g", 240 + 15 * 1 + 5 + 0},  // the silver: own 1 (the gold)
      {"3h", 0 + 15 * 4 + 10 + 1},   // empty: opp 1 alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.square);
    King25EffectSquare::setUp(*oneHotWeights(360, c.cell), 2);
    EXPECT_EQ(King25EffectSquare::kingSum<BLACK>(state, 2), 1);
    EXPECT_EQ(King25EffectSquare::kingSum<BLACK>(state, 0), 0);
  }
  EXPECT_EQ(King25EffectSquare::effectClassOf<BLACK>(state, Position(4, 8)), 6);
  EXPECT_EQ(King25EffectSquare::effectClassOf<WHITE>(state, Position(4, 8)), 4);
}

// BLACK's king on 5i; WHITE's knights jump from 3f and 5f onto 4h (UR of the king) and from 5f
// onto 6h (UL); a gold on 3i guards 4h and 4i, one on 4h stands there.
TEST_F(OutsideKingTermsTest, NeighbourTermsClassifyEachNeighbourOfBlacksKing) {
  enum Kind { EMPTY, OWN };
  struct Case {
    const char* sfen;
    Kind kind;
    std::vector<int> cells;  // 4d + class of each counted neighbour of BLACK's king
  };
  const Case cases[] = {
      {"4k4/9/9/9/9/6n2/9/9/4K4 b - 1", EMPTY, {0, 4, 8 + 3, 12, 16}},    // 4h: the king alone guards
      {"4k4/9/9/9/9/6n2/9/9/4K1G2 b - 1", EMPTY, {0, 4, 8 + 1, 12, 16}},  // two guards, one attacker
      {"4k4/9/9/9/9/4n1n2/9/9/4K1G2 b - 1", EMPTY, {3, 4, 8 + 2, 12, 16}},
      {"4k4/9/9/9/9/9/9/5G3/4K4 b - 1", OWN, {8 + 0}},
      {"4k4/9/9/9/9/6n2/9/5G3/4K4 b - 1", OWN, {8 + 1}},
      {"4k4/9/9/9/9/4n1n2/9/5G3/4K4 b - 1", OWN, {8 + 3}},      // outnumbered, the king alone
      {"4k4/9/9/9/9/4n1n2/9/5G3/4K1G2 b - 1", OWN, {8 + 1}},    // two against two
      {"4k4/9/9/9/9/4n1n2/5s3/5G3/4K1G2 b - 1", OWN, {8 + 2}},  // three against two
  };
  const std::unique_ptr<Weights> random32 = randomWeights(32, 5);
  const Weights& weights = *random32;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sfen);
    int black = 0;
    for (int cell : c.cells) black += weights[cell];
    // WHITE's king on 5a has five empty unattacked neighbours and no piece beside it.
    const int white = c.kind == EMPTY ? weights[0] + weights[4] + weights[8] + weights[12] + weights[16] : 0;
    const NumEffectState state = position(c.sfen);
    if (c.kind == EMPTY) {
      King8EmptyNeighbour::setUp(weights, 1);
      EXPECT_EQ(King8EmptyNeighbour::eval(state, 1), (KingPair{-black, white}));
      EXPECT_EQ(King8EmptyNeighbour::eval(state, 0), (KingPair{0, 0}));
    } else {
      King8OwnNeighbour::setUp(weights, 0);
      EXPECT_EQ(King8OwnNeighbour::eval(state, 0), (KingPair{-black, white}));
      EXPECT_EQ(King8OwnNeighbour::eval(state, 1), (KingPair{0, 0}));
    }
  }
}

TEST_F(OutsideKingTermsTest, NeighbourClassesOfOneSquare) {
  // BLACK's king in the corner 9i, its gold on 9h above it, WHITE's pawn on 8h covering 8i.
  const NumEffectState corner = position("4k4/9/9/9/9/9/9/Gp7/K8 b - 1");
  using Classes = std::array<int, 2>;
  EXPECT_EQ(King8NeighbourLiberty::classes<BLACK>(corner, UL), (Classes{-1, -1}));  // off the board
  EXPECT_EQ(King8NeighbourLiberty::classes<BLACK>(corner, U), (Classes{-1, 0}));
  EXPECT_EQ(King8NeighbourLiberty::classes<BLACK>(corner, UR), (Classes{-1, -1}));  // WHITE's pawn
  EXPECT_EQ(King8NeighbourLiberty::classes<BLACK>(corner, R), (Classes{3, -1}));
  EXPECT_EQ(King8EmptyNeighbourY::classes<BLACK>(corner, U), (Classes{-1, -1}));
  EXPECT_EQ(King8EmptyNeighbourY::classes<BLACK>(corner, UR), (Classes{-1, -1}));
  EXPECT_EQ(King8EmptyNeighbourY::classes<BLACK>(corner, R), (Classes{3, 1}));
  EXPECT_EQ(King8EmptyNeighbourY::classes<BLACK>(corner, DL), (Classes{-1, -1}));
  // An empty neighbour the opponent does not attack is class 0 in both schemes.
  const NumEffectState open = position("4k4/9/9/9/9/9/9/9/4K4 b - 1");
  for (int d = UL; d <= R; ++d) {
    EXPECT_EQ(King8EmptyNeighbourY::classes<BLACK>(open, d), (Classes{0, 0})) << d;
    EXPECT_EQ(King8EmptyNeighbourY::classes<WHITE>(open, d), (Classes{0, 0})) << d;
  }
}

TEST_F(OutsideKingTermsTest, BlockedSidesComeFromTheKingsLiberties) {
  struct Case {
    const char* sfen;
    unsigned sides;  // above 1, below 2, left 4, right 8
  };
  const Case cases[] = {
      {"4k4/9/9/9/9/9/9/9/K8 b - 1", 2 | 4},             // the corner: nothing below or left
      {"4k4/9/9/9/9/9/9/GG7/KG7 b - 1", 1 | 2 | 4 | 8},  // walled in by its own golds
      {"4k4/9/9/9/4K4/9/9/9/9 b - 1", 0},
      {"4k4/9/9/9/2r1K4/9/9/9/9 b - 1", 0},  // the rook covers 6e, not 6d or 6f
      {"4k4/9/3r5/9/4K4/9/9/9/9 b - 1", 4},  // 6d, 6e, 6f covered
  };
  for (const Case& c : cases)
    for (bool flip : {false, true}) {
      SCOPED_TRACE(std::string(c.sfen) + (flip ? " flipped" : ""));
      const NumEffectState state = position(c.sfen, flip);
      EXPECT_EQ(
          flip ? King8NeighbourLiberty::blockedSides<WHITE>(state) : King8NeighbourLiberty::blockedSides<BLACK>(state),
          c.sides);
    }
}

TEST_F(OutsideKingTermsTest, LibertyAndRankTermsSumTheNeighboursOfBothKings) {
  // BLACK's king on 9i: empty unattacked U, UR and R, blocked below and on the left. WHITE's king
  // on 5a: empty unattacked UL..R, blocked below. With the gold on 8h (UR) an own piece instead.
  const std::unique_ptr<Weights> libertyWeights = randomWeights(320, 21), byRankWeights = randomWeights(640, 22);
  const Weights &liberty = *libertyWeights, &byRank = *byRankWeights;
  King8NeighbourLiberty::setUp(liberty);
  King8EmptyNeighbourY::setUp(byRank);
  auto e = [&](int j, int d) { return int{liberty[32 * j + 4 * d]}; };
  auto p = [&](int j, int d) { return int{liberty[32 * (5 + j) + 4 * d]}; };
  // A, B, C, D of an unattacked empty neighbour (both classes 0) at rank index r.
  auto y = [&](int d, int r) {
    return byRank[4 * d] + byRank[32 + 4 * d] + byRank[64 + 9 * 4 * d + r] + byRank[64 + 288 + 9 * 4 * d + r];
  };
  int white = 0, whiteY = 0;
  for (int d = UL; d <= R; ++d) {
    white += e(0, d) + e(2, d);
    whiteY += y(d, 8);
  }
  int black = 0, blackY = 0;
  for (int d : {U, UR, R}) {
    black += e(0, d) + e(2, d) + e(3, d);
    blackY += y(d, 8);
  }
  EXPECT_EQ(King8NeighbourLiberty::eval(position("4k4/9/9/9/9/9/9/9/K8 b - 1")), white - black);
  EXPECT_EQ(King8EmptyNeighbourY::eval(position("4k4/9/9/9/9/9/9/9/K8 b - 1")), whiteY - blackY);
  const int withGold = e(0, U) + e(2, U) + e(3, U) + p(0, UR) + p(2, UR) + p(3, UR) + e(0, R) + e(2, R) + e(3, R);
  EXPECT_EQ(King8NeighbourLiberty::eval(position("4k4/9/9/9/9/9/9/1G7/K8 b - 1")), white - withGold);
  EXPECT_EQ(King8EmptyNeighbourY::eval(position("4k4/9/9/9/9/9/9/1G7/K8 b - 1")), whiteY - y(U, 8) - y(R, 8));
}

// Attackers' effects and pieces in the opponent king's area, the reference counted square by
// square over the files and ranks within two of the king.
King25EffectAttackDirect::Count uncappedCount(const NumEffectState& state, Player attacker) {
  const Position king = state.kingSquareOf(alt(attacker));
  King25EffectAttackDirect::Count count;
  std::vector<bool> seen(40);
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      if (std::abs(x - king.x()) > 2 || std::abs(y - king.y()) > 2) continue;
      for (int n = 0; n < 40; ++n) {
        if (!state.hasEffectByNumber(n, Position(x, y)) || state.pieceWord(n).owner() != attacker) continue;
        ++count.effects;
        if (!seen[n]) ++count.pieces;
        seen[n] = true;
      }
    }
  return count;
}

TEST_F(OutsideKingTermsTest, AttackDirectCountsTheAttackersNumbersCapped) {
  using Count = King25EffectAttackDirect::Count;
  // The rook on 3e covers 3a-3c, the gold on 4d 3c, 4c and 5c: six effects of two pieces.
  const NumEffectState few = position("4k4/9/9/5G3/6R2/9/9/9/4K4 b - 1");
  EXPECT_EQ(King25EffectAttackDirect::count<BLACK>(few), (Count{6, 2}));
  EXPECT_EQ(King25EffectAttackDirect::count<WHITE>(few), (Count{0, 0}));
  // All of BLACK's 19 other pieces packed round WHITE's king, whose own king covers 4e and 4f of
  // BLACK's king's area.
  const NumEffectState crowded = position(
      "9/2+S+S+N+N+L2/2+P+P+P+P+P2/2+P+P+P+R+P2/2+P+Pk+P+P2/2+P+P+P+BG2/2GGG+S+SK1/2+L+L+L+P+P2/2+N+N+R+B3 w - 1");
  const Count uncapped = uncappedCount(crowded, BLACK);
  EXPECT_GT(uncapped.effects, 127);
  EXPECT_GT(uncapped.pieces, 16);
  EXPECT_EQ(King25EffectAttackDirect::count<BLACK>(crowded), (Count{127, 16}));
  EXPECT_EQ(King25EffectAttackDirect::count<WHITE>(crowded), uncappedCount(crowded, WHITE));
  EXPECT_EQ(King25EffectAttackDirect::count<WHITE>(crowded), (Count{2, 1}));

  Weights weights(2176);
  weights.setValue(128 * 16 + 127, 40);
  weights.setValue(128 * 1 + 2, 3);
  weights.setValue(128 * 2 + 6, 7);
  weights.setValue(0, 1);
  King25EffectAttackDirect::setUp(weights);
  EXPECT_EQ(King25EffectAttackDirect::eval(crowded), 40 - 3);
  EXPECT_EQ(King25EffectAttackDirect::eval(few), 7 - 1);
}

TEST_F(OutsideKingTermsTest, UpdatesAfterAMoveMatchAFreshEvaluation) {
  King25EmptyUnsupported::Table first, second;
  fillAllRandom(first, second);
  test::forEveryLegalMove(
      test::harnessStarts(), 29, 1, 50, [&](const NumEffectState& before, const NumEffectState& after, Move move) {
        ASSERT_EQ(King25EmptyUnsupported::evalWithUpdate(after, move, first, second,
                                                         King25EmptyUnsupported::eval(before, first, second)),
                  King25EmptyUnsupported::eval(after, first, second))
            << move;
        ASSERT_EQ(King25EmptySquare::evalWithUpdate(after, move, King25EmptySquare::eval(before, 1), 1),
                  King25EmptySquare::eval(after, 1))
            << move;
        const KingPair empty0 = King8EmptyNeighbour::eval(before, 0), empty1 = King8EmptyNeighbour::eval(before, 1);
        const std::array<int, 4> emptyBoth = King8EmptyNeighbour::evalWithUpdateBoth(after, move, empty0, empty1);
        const KingPair emptyAfter0 = King8EmptyNeighbour::eval(after, 0),
                       emptyAfter1 = King8EmptyNeighbour::eval(after, 1);
        ASSERT_EQ(emptyBoth, (std::array<int, 4>{emptyAfter0[0], emptyAfter0[1], emptyAfter1[0], emptyAfter1[1]}))
            << move;
        ASSERT_EQ(King8EmptyNeighbour::evalWithUpdate(after, move, empty1, King8EmptyNeighbour::table[1]), emptyAfter1);
        const KingPair own0 = King8OwnNeighbour::eval(before, 0), own1 = King8OwnNeighbour::eval(before, 1);
        const std::array<int, 4> ownBoth = King8OwnNeighbour::evalWithUpdateBoth(after, move, own0, own1);
        const KingPair ownAfter0 = King8OwnNeighbour::eval(after, 0), ownAfter1 = King8OwnNeighbour::eval(after, 1);
        ASSERT_EQ(ownBoth, (std::array<int, 4>{ownAfter0[0], ownAfter0[1], ownAfter1[0], ownAfter1[1]})) << move;
        ASSERT_EQ(King8OwnNeighbour::evalWithUpdate(after, move, own0, 0), ownAfter0) << move;
      });
}

TEST_F(OutsideKingTermsTest, TurningTheBoardRoundNegatesEveryTerm) {
  King25EmptyUnsupported::Table first, second;
  fillAllRandom(first, second);
  std::vector<std::string> starts = test::harnessStarts();
  int positions = 0;
  test::forEveryLegalMove(starts, 31, 1, 30, [&](const NumEffectState&, const NumEffectState& after, Move) {
    if (++positions % 7 != 0) return;
    const NumEffectState turned(test::flipped(after));
    const std::array<int, 4> u = King25EmptyUnsupported::eval(after, first, second);
    const std::array<int, 4> tu = King25EmptyUnsupported::eval(turned, first, second);
    ASSERT_EQ(tu, (std::array<int, 4>{-u[1], -u[0], -u[3], -u[2]}));
    for (int i = 0; i < King25EmptySquare::INSTANCES; ++i)
      ASSERT_EQ(King25EmptySquare::eval(turned, i), -King25EmptySquare::eval(after, i));
    for (int i = 0; i < King25EffectSquare::INSTANCES; ++i)
      ASSERT_EQ(King25EffectSquare::eval(turned, i), -King25EffectSquare::eval(after, i));
    for (int i = 0; i < 2; ++i) {
      const KingPair empty = King8EmptyNeighbour::eval(after, i), own = King8OwnNeighbour::eval(after, i);
      ASSERT_EQ(King8EmptyNeighbour::eval(turned, i), (KingPair{-empty[1], -empty[0]}));
      ASSERT_EQ(King8OwnNeighbour::eval(turned, i), (KingPair{-own[1], -own[0]}));
    }
    ASSERT_EQ(King8NeighbourLiberty::eval(turned), -King8NeighbourLiberty::eval(after));
    ASSERT_EQ(King8EmptyNeighbourY::eval(turned), -King8EmptyNeighbourY::eval(after));
    ASSERT_EQ(King25EffectAttackDirect::eval(turned), -King25EffectAttackDirect::eval(after));
  });
}

}  // namespace
}  // namespace zuk::eval::ml

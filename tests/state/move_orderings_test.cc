/*
 * Tests four orderings: moves by the value of the moving piece, captures by gain, piece vectors by
 * value, and attackers by value and then square. Each test sorts a fixed list whose expected order
 * is written out. It then sorts longer random or shuffled lists and checks every adjacent pair.
 * This shows both the main key and the tie rule, such as a promotion coming before a plain move of
 * equal rank. Values come from PtypeEvalTable, so these tests agree with the sorts only as long as
 * that table's order holds.
 */
#include "state/move_orderings.h"

#include "core/ptype_eval_table.h"
#include "player_shorthand.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

namespace zuk::state {
namespace {

using test::placePieces;

// Read from BLACK's version of the type, so a type has one value whoever owns it.
int typeValue(Ptype t) { return PtypeEvalTable::value(newPtypeO(BLACK, t)); }

// Valid moves of many random positions, shuffled: lists long enough to meet every tie.
std::vector<Move> manyMoves(std::mt19937& rng) {
  std::vector<Move> moves;
  for (int i = 0; i < 5; ++i) {
    const SimpleState s = test::randomPosition(rng);
    for (Move m : test::bruteForceValidMoves(s))
      if (moves.size() < Move::MAX_UNIQ_MOVES) moves.push_back(m);
  }
  // Shuffling removes the generation order, so a sort that only kept its input order would fail
  // the pair checks.
  std::shuffle(moves.begin(), moves.end(), rng);
  return moves;
}

TEST(SortMovesByMoverValueTest, CheapestMoverFirstAndPromotionsFirstWithinAType) {
  const Move pawnTakes(Position(5, 4), Position(5, 3), PAWN, GOLD, false, BLACK);
  const Move pawnTakesAndPromotes(Position(4, 4), Position(4, 3), PPAWN, SILVER, true, BLACK);
  const Move rookTakes(Position(2, 8), Position(2, 3), ROOK, PAWN, false, BLACK);
  std::vector<Move> moves = {rookTakes, pawnTakes, pawnTakesAndPromotes};
  sortMovesByMoverValue(moves);
  // Both pawn moves come before the rook move because the pawn is the cheaper mover, and of the
  // two pawn moves the promoting one leads.
  EXPECT_EQ(moves, (std::vector<Move>{pawnTakesAndPromotes, pawnTakes, rookTakes}));

  std::mt19937 rng(5);
  for (int round = 0; round < 5; ++round) {
    std::vector<Move> list = manyMoves(rng);
    sortMovesByMoverValue(list);
    for (size_t i = 1; i < list.size(); ++i) {
      const Move a = list[i - 1], b = list[i];
      ASSERT_LE(typeValue(a.oldPtype()), typeValue(b.oldPtype())) << a << b;
      if (a.oldPtype() == b.oldPtype()) {
        // The only fault is a plain move followed by a promotion of the same old type; two
        // promotions or two plain moves may come in either order.
        ASSERT_FALSE(!a.isPromotion() && b.isPromotion()) << a << b;
      }
    }
  }
}

TEST(SortCapturesByGainTest, LargestGainFirstAndPromotionsFirstOnEqualGain) {
  // WHITE's gold on 5c is undefended, its gold on 2c defended by its silver.
  const NumEffectState state(placePieces({{B, 5, 9, KING},
                                          {W, 5, 1, KING},
                                          {W, 5, 3, GOLD},
                                          {B, 5, 4, PAWN},
                                          {W, 2, 3, GOLD},
                                          {W, 3, 2, SILVER},
                                          {B, 2, 8, ROOK},
                                          {W, 8, 3, PAWN},
                                          {B, 8, 4, SILVER},
                                          {W, 7, 3, PAWN},
                                          {B, 7, 4, SILVER}}));
  const Move pawnTakesGold(Position(5, 4), Position(5, 3), PPAWN, GOLD, true, BLACK);
  const Move rookTakesGold(Position(2, 8), Position(2, 3), ROOK, GOLD, false, BLACK);
  // Two silvers take undefended pawns: equal gains, the promoting one first.
  const Move silverTakes(Position(8, 4), Position(8, 3), SILVER, PAWN, false, BLACK);
  const Move silverTakesAndPromotes(Position(7, 4), Position(7, 3), PSILVER, PAWN, true, BLACK);
  // These two checks confirm the setup the expected order depends on: the gold on 2-3 is defended
  // and the one on 5-3 is not.
  ASSERT_TRUE(state.hasEffectAt(WHITE, Position(2, 3)));
  ASSERT_FALSE(state.hasEffectAt(WHITE, Position(5, 3)));
  std::vector<Move> moves = {silverTakes, rookTakesGold, silverTakesAndPromotes, pawnTakesGold};
  sortCapturesByGain(moves, state);
  // The pawn takes the undefended gold and gains its full value. The two silver captures gain a
  // pawn each. The rook taking the defended gold loses the rook's value, so it comes last.
  EXPECT_EQ(moves, (std::vector<Move>{pawnTakesGold, silverTakesAndPromotes, silverTakes, rookTakesGold}));

  std::mt19937 rng(9);
  for (int round = 0; round < 20; ++round) {
    const NumEffectState position(test::randomPosition(rng));
    std::vector<Move> captures;
    for (Move m : test::bruteForceValidMoves(position))
      if (m.isCapture()) captures.push_back(m);
    sortCapturesByGain(captures, position);
    auto gain = [&](Move m) {
      // A capture counts as defended when the mover's opponent has any effect on the target
      // square; only then is the mover's value subtracted.
      const bool defended = position.countEffect(alt(m.player()), m.to()) != 0;
      return typeValue(m.capturePtype()) - (defended ? typeValue(m.oldPtype()) : 0);
    };
    for (size_t i = 1; i < captures.size(); ++i) {
      const Move a = captures[i - 1], b = captures[i];
      ASSERT_GE(gain(a), gain(b)) << a << b;
      if (gain(a) == gain(b)) {
        ASSERT_FALSE(!a.isPromotion() && b.isPromotion()) << a << b;
      }
    }
  }
}

TEST(PieceVectorSortByValueTest, MostValuableFirst) {
  PieceVector pieces;
  pieces.pushBack(Piece(BLACK, PAWN, 0, Position(5, 7)));
  pieces.pushBack(Piece(WHITE, PROOK, 38, Position(2, 2)));
  pieces.pushBack(Piece(BLACK, GOLD, 26, Position(4, 9)));
  // Descending value whatever the owner: promoted rook, then gold, then pawn.
  pieces.sortByValue();
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].ptype(), PROOK);
  EXPECT_EQ(pieces[1].ptype(), GOLD);
  EXPECT_EQ(pieces[2].ptype(), PAWN);

  std::mt19937 rng(3);
  for (int round = 0; round < 20; ++round) {
    const SimpleState s = test::randomPosition(rng);
    PieceVector all;
    for (int n = 0; n < Piece::SIZE; ++n)
      if (s.pieceWord(n).isOnBoard()) all.pushBack(s.pieceWord(n));
    std::shuffle(all.begin(), all.end(), rng);
    all.sortByValue();
    for (size_t i = 1; i < all.size(); ++i)
      ASSERT_GE(std::abs(PtypeEvalTable::captureValue(all[i - 1].ptypeO())),
                std::abs(PtypeEvalTable::captureValue(all[i].ptypeO())));
  }
}

TEST(SortAttackersByValueTest, CheapestFirstThenBySquare) {
  std::vector<PtypeOSquare> attackers = {
      {newPtypeO(B, GOLD), Position(4, 4)}, {newPtypeO(B, PAWN), Position(5, 2)}, {newPtypeO(W, PAWN), Position(3, 5)}};
  sortAttackersByValue(attackers);
  // The two pawns tie on value, so the square comparison decides: 3-5 comes before 5-2. The gold
  // is dearer and comes last.
  EXPECT_EQ(attackers[0].square, Position(3, 5));
  EXPECT_EQ(attackers[1].square, Position(5, 2));
  EXPECT_EQ(attackers[2].ptypeO, newPtypeO(B, GOLD));

  std::mt19937 rng(4);
  const Ptype types[] = {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK, PPAWN, PLANCE, PSILVER, PBISHOP, PROOK};
  std::vector<PtypeOSquare> list;
  for (int i = 0; i < 200; ++i)
    list.push_back({newPtypeO(rng() % 2 ? B : W, types[rng() % 12]), Position(1 + rng() % 9, 1 + rng() % 9)});
  sortAttackersByValue(list);
  for (size_t i = 1; i < list.size(); ++i) {
    const int va = std::abs(PtypeEvalTable::captureValue(list[i - 1].ptypeO));
    const int vb = std::abs(PtypeEvalTable::captureValue(list[i].ptypeO));
    ASSERT_LE(va, vb);
    if (va == vb) {
      // On equal value, squares must not decrease; equal squares are allowed.
      ASSERT_LE(list[i - 1].square.uintValue(), list[i].square.uintValue());
    }
  }
}

}  // namespace
}  // namespace zuk::state

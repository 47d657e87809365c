/*
 * Checks KingRelativeTerm, which keeps each player's sum of king-relative piece values, and the
 * king-area defence counters. playOne takes the term before a move and asks afterMove for the
 * promised total. Then, with the move on the board, it advances a copy by update and builds
 * another from scratch, so each test can compare all three. Fixed positions check one drop and one
 * capture against hand-derived numbers. Random games check every legal move at chosen plies as
 * well as each move played, and a last test pins the printed layout.
 */
#include "eval/king_relative_term.h"

#include "eval/king_relative_tables.h"
#include "move_generation/all_moves.h"
#include "state/apply_move.h"
#include "support/flip.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <vector>

namespace zuk::eval {
namespace {

using state::NumEffectState;
using state::SimpleState;
using zuk::test::PlacedPiece;

// The term after `move` by update, with the total that afterMove promised before it.
struct AfterMove {
  // Starts as the pre-move term and is advanced by update while the move is on the board.
  KingRelativeTerm updated;
  // afterMove's total, computed before the move is made.
  int promised;
  // Default-built until the callback rebuilds it from the moved position.
  KingRelativeTerm fresh;
};

// Both update and the fresh build run inside the callback, where s already shows the move.
AfterMove playOne(NumEffectState& s, Move move) {
  const KingRelativeTerm before(s);
  // Copying before into updated makes update start from the pre-move sums.
  AfterMove result{before, before.afterMove(s, move), KingRelativeTerm()};
  state::makeUnmakeMove(s, move, [&](Position) {
    result.updated.update(s, move);
    result.fresh = KingRelativeTerm(s);
  });
  return result;
}

// Kings on (5,9) and (5,1). A gold dropped on (5,2) is worth 1088 there as an attacker and 844
// in hand.
TEST(KingRelativeTermTest, DropChangesTheMoverBySquareValueLessHandValue) {
  // The flipped run drops on (5,8) as WHITE and expects the same change negated.
  for (const bool flip : {false, true}) {
    const SimpleState plain = zuk::test::placePieces({{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 0, 0, GOLD}});
    NumEffectState s(flip ? zuk::test::flipped(plain) : plain);
    const Move drop(flip ? Position(5, 8) : Position(5, 2), GOLD, flip ? WHITE : BLACK);
    const KingRelativeTerm before(s);
    const AfterMove after = playOne(s, drop);
    // Index 0 is BLACK's sum and 1 is WHITE's, matching value(index).
    const int mover = flip ? 1 : 0;
    // 1088 on (5,2) less 844 in hand gives 244 for the mover; the other sum must not move.
    EXPECT_EQ(after.updated.value(mover) - before.value(mover), flip ? -244 : 244);
    EXPECT_EQ(after.updated.value(1 - mover), before.value(1 - mover));
    EXPECT_EQ(after.updated, after.fresh);
    EXPECT_EQ(after.promised, after.fresh.total());
  }
}

// A gold on (5,3) takes a promoted bishop on (5,2): WHITE's sum loses the promoted bishop's
// -1772 (its defence value next to its king), BLACK's gains a bishop in hand (1152) and the
// gold's move from 1360 to 1088.
TEST(KingRelativeTermTest, CaptureOfAPromotedBishop) {
  NumEffectState s(
      zuk::test::placePieces({{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 5, 3, GOLD}, {WHITE, 5, 2, PBISHOP}}));
  const Move capture(Position(5, 3), Position(5, 2), GOLD, PBISHOP, false, BLACK);
  const KingRelativeTerm before(s);
  const AfterMove after = playOne(s, capture);
  // WHITE's sum held -1772 for the promoted bishop, so losing it raises value(1) by 1772.
  EXPECT_EQ(after.updated.value(1) - before.value(1), 1772);
  // 1152 + 1088 - 1360 = 880 for BLACK.
  EXPECT_EQ(after.updated.value(0) - before.value(0), 1152 + 1088 - 1360);
  EXPECT_EQ(after.updated, after.fresh);
  EXPECT_EQ(after.promised, after.fresh.total());
}

// Without WHITE's king, word 31 is an empty word, which reads as BLACK's: the attack table adds
// nothing to BLACK's pieces, which keep their defence value.
TEST(KingRelativeTermTest, WithoutTheOpponentKingOnlyDefenceCounts) {
  const NumEffectState withKing(
      zuk::test::placePieces({{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 5, 2, GOLD}}));
  const NumEffectState without(zuk::test::placePieces({{BLACK, 5, 9, KING}, {BLACK, 5, 2, GOLD}}));
  const Piece gold = without.boardWord(Position(5, 2));
  // Confirms the empty word 31 reads as BLACK's, the case the comment above describes.
  EXPECT_EQ(without.pieceWord(31).owner(), BLACK);
  EXPECT_EQ(KingRelativeTerm::pieceValue(withKing, withKing.boardWord(Position(5, 2))), 1088);
  EXPECT_EQ(KingRelativeTerm::pieceValue(without, gold),
            KingRelativeDefenseTable::value(Position(5, 9), BLACK, Position(5, 2), GOLD));
  // Defence alone stays below the 1088 the gold earns when WHITE's king is present.
  EXPECT_LT(KingRelativeTerm::pieceValue(without, gold), 1088);
}

// An ASSERT failure here leaves only this helper; the calling test goes on.
void expectEveryLegalMoveConsistent(NumEffectState& s, const char* where) {
  move_generation::MoveVector legal;
  move_generation::generateAllLegalMoves(s, legal);
  for (const Move m : legal) {
    const AfterMove after = playOne(s, m);
    ASSERT_EQ(after.updated, after.fresh) << where << " " << m;
    ASSERT_EQ(after.promised, after.fresh.total()) << where << " " << m;
  }
}

TEST(KingRelativeTermTest, EveryLegalMoveOfFixturesAndAlongRandomGames) {
  NumEffectState initial;
  expectEveryLegalMoveConsistent(initial, "initial");
  // A fixed seed keeps the random games repeatable.
  std::mt19937 rng(33);
  for (int game = 0; game < 6; ++game) {
    NumEffectState s;
    KingRelativeTerm term(s);
    // Indexed by playerToIndex; updateKingAreaDefense keeps it in step each ply, and it is checked
    // against a full recount.
    int defense[2] = {kingAreaDefense(BLACK, s, s.kingSquareOf(BLACK)),
                      kingAreaDefense(WHITE, s, s.kingSquareOf(WHITE))};
    for (int ply = 0; ply < 150; ++ply) {
      move_generation::MoveVector legal;
      move_generation::generateAllLegalMoves(s, legal);
      // A game ends early when the side to move has no legal move.
      if (legal.empty()) break;
      // From ply 5, every tenth ply checks all legal moves, not only the one played.
      if (ply % 10 == 5) expectEveryLegalMoveConsistent(s, "random game");
      const Move m = legal[rng() % legal.size()];
      // The move is made before update, so update reads the position after it.
      s.makeMove(m);
      term.update(s, m);
      updateKingAreaDefense(defense, s);
      ASSERT_EQ(term, KingRelativeTerm(s)) << "game " << game << " ply " << ply << " " << m;
      for (const Player p : {BLACK, WHITE})
        ASSERT_EQ(defense[playerToIndex(p)], kingAreaDefense(p, s, s.kingSquareOf(p)))
            << "game " << game << " ply " << ply << " " << m;
    }
  }
}

// Defence counts the owner's own attacks on its king's area: in the initial position BLACK's
// king on (5,9) has the area of files 3..7, ranks 7..9.
TEST(KingRelativeTermTest, KingAreaDefenseOfTheInitialPosition) {
  const NumEffectState s;
  int expected = 0;
  for (int x = 3; x <= 7; ++x)
    for (int y = 7; y <= 9; ++y) expected += s.countEffect(BLACK, Position(x, y)) * (16 - std::abs(x - 5));
  // Each effect on the area is weighted 16 minus its file distance from 5, and the function
  // returns half the sum. WHITE's king on (5,1) gets the same value by symmetry.
  EXPECT_EQ(kingAreaDefense(BLACK, s, Position(5, 9)), expected / 2);
  EXPECT_EQ(kingAreaDefense(WHITE, s, Position(5, 1)), expected / 2);
  // Guards against both sides passing trivially at zero.
  EXPECT_GT(expected, 0);
}

TEST(KingRelativeTermTest, PrintedValues) {
  const NumEffectState s(zuk::test::placePieces(
      {{BLACK, 5, 9, KING}, {WHITE, 5, 1, KING}, {BLACK, 4, 8, GOLD}, {BLACK, 0, 0, PAWN}, {WHITE, 0, 0, SILVER}}));
  int values[Piece::SIZE];
  // Setting entry n to 10*n makes each printed number name its piece word. Columns run from file 9
  // to file 1, so 260 on rank 8 is the gold on file 4. 310 and 300 are the kings, and 0 and 220
  // are the pawn and silver in hand.
  for (int n = 0; n < Piece::SIZE; ++n) values[n] = 10 * n;
  std::ostringstream os;
  printKingRelativeValues(values, os, s);
  const std::string empty = "      0      0      0      0      0      0      0      0      0\n";
  // The total 7800 is 10 times 0+1+...+39, the sum of the whole values array, not only the pieces
  // in play.
  EXPECT_EQ(os.str(),
            "1      0      0      0      0    310      0      0      0      0\n"
            "2" +
                empty + "3" + empty + "4" + empty + "5" + empty + "6" + empty + "7" + empty +
                "8      0      0      0      0      0    260      0      0      0\n"
                "9      0      0      0      0    300      0      0      0      0\n"
                "black stand: PAWN 0 \n"
                "white stand: SILVER 220 \n"
                "total: 7800\n");
}

}  // namespace
}  // namespace zuk::eval

/*
 * Checks materialValue and ptypeProgressSum on the initial position and on one with a rook moved
 * into the hand. On seeded random positions, both sums are compared with a brute-force walk over
 * squares and hand counts. attacksSquareNextTo is checked against a board-walk attack test for
 * every piece on the board, every square and every direction.
 */
#include "eval/position_queries.h"

#include "eval/ptype_progress_table.h"
#include "support/brute_force_moves.h"
#include "support/position_builder.h"
#include "support/sfen_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zuk::eval {
namespace {

using state::SimpleState;

TEST(PositionQueriesTest, InitialPositionAndARookInHand) {
  // The initial position is symmetric, so both sums cancel to zero.
  const SimpleState initial(state::HIRATE);
  EXPECT_EQ(materialValue(initial), 0);
  EXPECT_EQ(ptypeProgressSum(initial), 0);
  // BLACK's rook taken from its own camp (factor 0) into the hand (factor 2 x 10).
  const SimpleState rookInHand =
      zuk::test::stateFromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b R 1");
  // Moving the rook into the hand leaves material unchanged.
  EXPECT_EQ(materialValue(rookInHand), 0);
  EXPECT_EQ(ptypeProgressSum(rookInHand), 20);
}

// The sums again, walking the squares and the hand counts instead of the piece numbers, with the
// material values written out.
TEST(PositionQueriesTest, SumsAgreeWithAWalkOverSquaresAndHands) {
  // Material per piece kind, written out independently of the code under test; BLACK's pieces add
  // and WHITE's subtract.
  const int values[PTYPE_SIZE] = {0, 0, 768, 768, 768, 768, 1472, 1664, 12800, 768, 128, 512, 512, 704, 1024, 1216};
  std::mt19937 rng(111);
  for (int round = 0; round < 50; ++round) {
    const SimpleState s = zuk::test::randomPosition(rng, {round % 3 != 0, round % 4 != 0, 30, 30});
    int material = 0;
    int progress = 0;
    for (int x = 1; x <= 9; ++x) {
      for (int y = 1; y <= 9; ++y) {
        const Piece piece = s.boardWord(Position(x, y));
        // Empty squares hold no piece and are skipped.
        if (!piece.isPiece()) continue;
        material += piece.owner() == BLACK ? values[piece.ptype()] : -values[piece.ptype()];
        progress += PtypeProgressTable::value(piece.ptypeO(), Position(x, y));
      }
    }
    // Hand pieces are counted once for each piece held, with progress looked up at the stand
    // position.
    for (const Player p : {BLACK, WHITE}) {
      for (const Ptype t : {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK}) {
        const int n = s.handCount(p, t);
        material += (p == BLACK ? n : -n) * values[t];
        progress += n * PtypeProgressTable::value(newPtypeO(p, t), Position::STAND());
      }
    }
    EXPECT_EQ(materialValue(s), material) << round;
    EXPECT_EQ(ptypeProgressSum(s), progress) << round;
  }
}

TEST(PositionQueriesTest, AttackOnTheNextSquareAgreesWithABoardWalk) {
  std::mt19937 rng(112);
  for (int round = 0; round < 6; ++round) {
    const SimpleState s = zuk::test::randomPosition(rng);
    for (int number = 0; number < Piece::SIZE; ++number) {
      const Piece piece = s.pieceWord(number);
      // Only pieces in use and on the board can attack a square.
      if (!s.isPieceInUse(number) || !piece.isOnBoard()) continue;
      for (int x = 1; x <= 9; ++x) {
        for (int y = 1; y <= 9; ++y) {
          for (int d = UL; d <= UUR; ++d) {
            const Position square(x, y);
            // The target is one step from square in direction d, using BLACK's offset; the call
            // must report false when that step leaves the board.
            const Position target = square + blackOffset(static_cast<Direction>(d));
            const bool expected = target.isOnBoard() && zuk::test::pieceAttacks(s, piece, target);
            ASSERT_EQ(attacksSquareNextTo(s, piece.ptypeO(), piece.square(), square, static_cast<Direction>(d)),
                      expected)
                << piece << " " << square << " d=" << d;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zuk::eval

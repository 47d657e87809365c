#include "state/king_neighbour_squares.h"

#include "player_shorthand.h"
#include "state/num_effect_state.h"
#include "support/position_builder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace zuk::state {
namespace {

using test::placePieces;

std::vector<int> squaresOf(const KingNeighbourSquareList& list) { return std::vector<int>(list.begin(), list.end()); }

TEST(KingNeighbourSquaresTest, Cases) {
  struct Case {
    const char* name;
    SimpleState position;
    Player attacker;
    Position king;
    int mask;
    std::vector<Position> squares;
  } cases[] = {
      {"no attacked piece that only the king defends",
       placePieces({{W, 5, 5, KING}, {W, 6, 5, GOLD}, {B, 9, 9, KING}}),
       B,
       Position(5, 5),
       0,
       {}},
      // The gold on 6e (neighbour j = 1, file + 1) is attacked by the rook and defended by the king
      // alone; if the king takes back there, 4d, 4e and 4f (j = 7, 6, 5) lose their defender.
      {"a gold on the file + 1 side",
       placePieces({{W, 5, 5, KING}, {W, 6, 5, GOLD}, {B, 6, 9, ROOK}, {B, 9, 9, KING}}),
       B,
       Position(5, 5),
       0xe0,
       {Position(4, 6), Position(4, 5), Position(4, 4)}},
      {"a square another piece defends is not listed",
       placePieces({{W, 5, 5, KING}, {W, 6, 5, GOLD}, {B, 6, 9, ROOK}, {W, 3, 3, SILVER}, {B, 9, 9, KING}}),
       B,
       Position(5, 5),
       0x60,
       {Position(4, 6), Position(4, 5)}},
      {"a gold that a second piece defends is no reason",
       placePieces({{W, 5, 5, KING}, {W, 6, 5, GOLD}, {B, 6, 9, ROOK}, {W, 6, 4, SILVER}, {B, 9, 9, KING}}),
       B,
       Position(5, 5),
       0,
       {}},
      // BLACK's king on 5e, its silver on 4e (j = 6, file - 1) attacked by WHITE's rook: the squares
      // on the file + 1 side (j = 0, 1, 2) are listed, whatever stands there.
      {"WHITE attacking BLACK's king",
       placePieces({{B, 5, 5, KING}, {B, 4, 5, SILVER}, {W, 4, 1, ROOK}, {W, 6, 6, PAWN}, {W, 1, 1, KING}}),
       W,
       Position(5, 5),
       0x07,
       {Position(6, 6), Position(6, 5), Position(6, 4)}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NumEffectState state(c.position);
    KingNeighbourSquareList list;
    list.pushBack(7);  // what the list held before stays in front
    const int mask = c.attacker == BLACK ? collectKingNeighbourSquares<BLACK>(state, c.king, list)
                                         : collectKingNeighbourSquares<WHITE>(state, c.king, list);
    EXPECT_EQ(mask, c.mask);
    std::vector<int> expected = {7};
    for (Position p : c.squares) expected.push_back(p.index());
    EXPECT_EQ(squaresOf(list), expected);

    KingNeighbourSquareList byPlayer;
    EXPECT_EQ(collectKingNeighbourSquares(c.attacker, state, c.king, byPlayer), c.mask);
    EXPECT_EQ(byPlayer.size(), c.squares.size());
  }
}

}  // namespace
}  // namespace zuk::state

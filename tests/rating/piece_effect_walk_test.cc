/*
 * Checks the order in which forEachEffectOfPiece visits the squares a piece attacks, and checks
 * the immediate-add-support group. Each expected square list is checked on the BLACK position and
 * again, turned round 180 degrees, on its flipped copy. The support rows pair a last move with a
 * reply and expect an index built from the reply's piece type and the last-moved piece's type.
 */
#include "rating/piece_effect_walk.h"
#include "rating/immediate_add_support.h"
#include "square_feature_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuk::rating {
namespace {

using zuk::test::HistoryRow;

// Records squares in callback order, so the tests check the order of the walk as well as the set
// of squares.
std::vector<Position> visitedSquares(const state::NumEffectState& state, Position from) {
  std::vector<Position> squares;
  auto collect = [&](Position square) { squares.push_back(square); };
  forEachEffectOfPiece(state, state.boardWord(from), collect);
  return squares;
}

TEST(PieceEffectWalk, SquareOrdersForBothPlayers) {
  struct Row {
    const char* label;
    const char* sfen;
    Position from;
    std::vector<int> squares;  // square values, for BLACK; WHITE's are the turned-round ones
  };
  auto at = [](int x, int y) { return Position(x, y).index(); };
  // The rows show that each line stops at its first occupied square and includes it, whoever owns
  // it. Lines also run onto the border outside the board, as x = 10 or y = 0. A rook's lines go
  // up, toward higher x, toward lower x, then down; a promoted bishop's single steps come before
  // its lines.
  const std::vector<Row> rows = {
      {"gold on 5e", "k8/9/9/9/4G4/9/9/9/8K b - 1", Position(5, 5), {0x65, 0x55, 0x45, 0x66, 0x46, 0x57}},
      {"knight on 5e", "k8/9/9/9/4N4/9/9/9/8K b - 1", Position(5, 5), {0x64, 0x44}},
      {"rook on 5e with an own pawn and an opponent silver on its lines",
       "k8/9/4P4/9/4R1s2/9/9/9/8K b - 1",
       Position(5, 5),
       {at(5, 4), at(5, 3), at(6, 5), at(7, 5), at(8, 5), at(9, 5), at(10, 5), at(4, 5), at(3, 5), at(5, 6), at(5, 7),
        at(5, 8), at(5, 9), at(5, 10)}},
      {"king on 5a sees the border above",
       "4K4/9/9/9/9/9/9/9/k8 b - 1",
       Position(5, 1),
       {at(6, 0), at(5, 0), at(4, 0), at(6, 1), at(4, 1), at(6, 2), at(5, 2), at(4, 2)}},
      {"promoted bishop: steps first, then its lines, one ending at the opponent king",
       "k8/9/9/9/4+B4/9/9/9/7PK b - 1",
       Position(5, 5),
       {at(5, 4), at(6, 5),   at(4, 5), at(5, 6), at(6, 4), at(7, 3), at(8, 2), at(9, 1),
        at(4, 4), at(3, 3),   at(2, 2), at(1, 1), at(0, 0), at(6, 6), at(7, 7), at(8, 8),
        at(9, 9), at(10, 10), at(4, 6), at(3, 7), at(2, 8), at(1, 9)}},
  };
  // Each row runs twice: as written, and on the flipped state from the rotated origin, which must
  // give the rotated squares in the same order.
  for (const Row& row : rows) {
    const state::SimpleState black = zuk::test::stateFromSfen(row.sfen);
    std::vector<Position> expected;
    for (int v : row.squares) expected.push_back(Position::makeDirect(v));
    EXPECT_EQ(visitedSquares(state::NumEffectState(black), row.from), expected) << row.label;
    std::vector<Position> turned;
    for (const Position p : expected) turned.push_back(p.rotate180());
    EXPECT_EQ(visitedSquares(state::NumEffectState(zuk::test::flipped(black)), row.from.rotate180()), turned)
        << row.label << " (WHITE)";
  }
  // The WHITE gold's order written out.
  const state::NumEffectState white(zuk::test::stateFromSfen("k8/9/9/9/4g4/9/9/9/8K b - 1"));
  // The WHITE gold is written out as raw square values rather than derived by rotation.
  const std::vector<int> whiteGold = {0x47, 0x57, 0x67, 0x46, 0x66, 0x55};
  std::vector<Position> expected;
  for (int v : whiteGold) expected.push_back(Position::makeDirect(v));
  EXPECT_EQ(visitedSquares(white, Position(5, 5)), expected);
  EXPECT_TRUE(visitedSquares(white, Position(5, 6)).empty()) << "an empty square visits nothing";
}

TEST(ImmediateAddSupportFeatures, OneTableOfCases) {
  // Entries are 8 wide for each pair of the reply's type and the last-moved piece's type, 14 by
  // 14.
  auto index = [](Ptype self, Ptype attacker) { return ((self - PPAWN) * 14 + attacker - PPAWN) * 8; };
  const char* bishopAttacksGold = "4k4/9/8b/9/9/9/4G4/9/K4S3 w - 1";
  const char* silverAttacksGold = "4k1s2/9/4G4/9/4R4/9/9/9/K8 w - 1";
  // The bishop's move to 2d attacks the gold on 5g, and the silver moved to 4h covers 5g. The row
  // passes 5 and expects 2 above the pair's base.
  const std::vector<HistoryRow> rows = {
      {"a silver covers the gold the bishop attacks", bishopAttacksGold, "1c2d", "4i4h", 5, index(SILVER, BISHOP) + 2,
       "GI:KA"},
      {"a rook stepping back is blocked by its own origin", silverAttacksGold, "3a4b", "5e5f", 0, -1},
      {"a rook stepping forward covers the gold", silverAttacksGold, "3a4b", "5e5d", 0, index(ROOK, SILVER), "HI:GI"},
      {"the attacked gold steps aside and covers its origin", silverAttacksGold, "3a4b", "5c6c", 0, index(GOLD, SILVER),
       "KI:GI"},
      {"a piece the last-moved piece does not attack", silverAttacksGold, "3a4b", "9i8h", 0, -1},
      {"no move played yet", "4k4/9/9/9/4R4/9/4G4/9/K8 b - 1", "", "5e5f", 0, -1},
  };
  const ImmediateAddSupportGroup group;
  for (const HistoryRow& row : rows) zuk::test::expectIndexAfterMoves(group, row);
  EXPECT_EQ(ImmediateAddSupport(GOLD, ROOK).name(), "KI:HI");
  EXPECT_EQ(ImmediateAddSupport(PAWN, PBISHOP).name(), "FU:UM");
  EXPECT_EQ(group[1328].name(), "GI:KA");
  // Unlike the pin group, this group reports that it is effective in check.
  EXPECT_TRUE(group.effectiveInCheck());
}

}  // namespace
}  // namespace zuk::rating

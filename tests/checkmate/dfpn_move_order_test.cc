/*
 * Checks the move ordering used by the dfpn checkmate search. sortDfpnMoves reorders a move list
 * in place for one side, and DfpnMoveOrder::isSafe judges one move against a fixed position. Each
 * table case builds a position from SFEN, sorts a given list through the template instance for its
 * player, and compares the result, written as move integer values, with the expected list. Cases
 * whose expected list equals the given one fix moves the sort must not swap, because they fall in
 * different runs.
 */
#include "checkmate/dfpn_move_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/num_effect_state.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using state::NumEffectState;

// A drop of type t on file x, rank y; Position takes file then rank, so (5, 3) is 5c.
Move dropDfpnMoveOrder(Player p, int x, int y, Ptype t) { return Move(Position(x, y), t, p); }
// A board move that leaves the piece as type after and captures nothing. A promotion passes the
// promoted type and promote = true, as silver_5c_promoted does, so it differs from its twin only
// there.
Move stepDfpnMoveOrder(Player p, int fx, int fy, int tx, int ty, Ptype after, bool promote = false) {
  return Move(Position(fx, fy), Position(tx, ty), after, PTYPE_EMPTY, promote, p);
}

// Takes the list by value, so each case's given list stays intact. The side is a template argument
// of the sort, so p picks the instance.
std::vector<Move> sorted(Player p, const std::string& sfen, std::vector<Move> moves) {
  const NumEffectState state(test::stateFromSfen(sfen));
  if (p == BLACK)
    sortDfpnMoves<BLACK>(state, moves.data(), moves.data() + moves.size());
  else
    sortDfpnMoves<WHITE>(state, moves.data(), moves.data() + moves.size());
  return moves;
}

// Move integer values joined by spaces, so a failed EXPECT_EQ prints both orders in full, and an
// empty list compares as an empty string.
std::string text(const std::vector<Move>& moves) {
  std::string s;
  for (Move m : moves) s += std::to_string(m.intValue()) + " ";
  return s;
}

struct OrderCase {
  const char* name;
  Player player;
  const char* sfen;
  std::vector<Move> given;
  std::vector<Move> expected;
};

// Only the two kings stand on the board, on 5a and 5i, and each hand holds two golds, so no other
// piece stands near the drop squares of the rank and file cases.
constexpr const char* KINGS = "4k4/9/9/9/9/9/9/9/4K4 b 2G2g 1";

TEST(DfpnMoveOrderTest, RunsAreSortedBySafetyRankFileOriginAndPromotion) {
  const Move pawn_2f = stepDfpnMoveOrder(BLACK, 2, 7, 2, 6, PAWN), pawn_8f = stepDfpnMoveOrder(BLACK, 8, 7, 8, 6, PAWN);
  const Move silver_5c = stepDfpnMoveOrder(BLACK, 5, 4, 5, 3, SILVER),
             silver_5c_promoted = stepDfpnMoveOrder(BLACK, 5, 4, 5, 3, PSILVER, true);
  const Move gold_4h = stepDfpnMoveOrder(BLACK, 4, 9, 4, 8, GOLD);
  const Move rook_9e = stepDfpnMoveOrder(BLACK, 9, 9, 9, 5, ROOK), rook_9h = stepDfpnMoveOrder(BLACK, 9, 9, 9, 8, ROOK);
  const Move dragon_1c = stepDfpnMoveOrder(BLACK, 1, 9, 1, 3, PROOK);
  // Files of one rank for each player: 5, 6, 4, 7, 3, 8, 2, 9, 1.
  std::vector<Move> black_files, white_files, black_files_sorted, white_files_sorted;
  // Gold drops on every file of rank 5, in file order 1 to 9, for each side; the sort must reorder
  // them by file alone.
  for (int x = 1; x <= 9; ++x) {
    black_files.push_back(dropDfpnMoveOrder(BLACK, x, 5, GOLD));
    white_files.push_back(dropDfpnMoveOrder(WHITE, x, 5, GOLD));
  }
  // WHITE expects the same order as BLACK, not a mirrored one: file 5 first, then by distance from
  // it, with the higher file first at each distance.
  for (int x : {5, 6, 4, 7, 3, 8, 2, 9, 1}) {
    black_files_sorted.push_back(dropDfpnMoveOrder(BLACK, x, 5, GOLD));
    white_files_sorted.push_back(dropDfpnMoveOrder(WHITE, x, 5, GOLD));
  }
  // In the three-run case the pawn drop on 5e, alone before the first board move, stays first. In
  // the middle run, rank 6 sorts before rank 5 for BLACK, so pawn_8f and pawn_2f, ordered by file,
  // come before the 9e drop. The gold stays last in its own run.
  const std::vector<OrderCase> cases = {
      {"empty list", BLACK, KINGS, {}, {}},
      {"one move", BLACK, KINGS, {dropDfpnMoveOrder(BLACK, 1, 5, GOLD)}, {dropDfpnMoveOrder(BLACK, 1, 5, GOLD)}},
      {"drops only: one run, files", BLACK, KINGS, black_files, black_files_sorted},
      {"files for WHITE", WHITE, KINGS, white_files, white_files_sorted},
      {"BLACK: rank 7 before rank 3",
       BLACK,
       KINGS,
       {dropDfpnMoveOrder(BLACK, 5, 3, GOLD), dropDfpnMoveOrder(BLACK, 5, 7, GOLD)},
       {dropDfpnMoveOrder(BLACK, 5, 7, GOLD), dropDfpnMoveOrder(BLACK, 5, 3, GOLD)}},
      {"WHITE: rank 3 before rank 7",
       WHITE,
       KINGS,
       {dropDfpnMoveOrder(WHITE, 5, 7, GOLD), dropDfpnMoveOrder(WHITE, 5, 3, GOLD)},
       {dropDfpnMoveOrder(WHITE, 5, 3, GOLD), dropDfpnMoveOrder(WHITE, 5, 7, GOLD)}},
      {"same square: higher origin first, dropDfpnMoveOrder last",
       BLACK,
       "4k4/9/9/9/9/9/9/9/3GKG3 b G 1",
       {stepDfpnMoveOrder(BLACK, 4, 9, 5, 8, GOLD), dropDfpnMoveOrder(BLACK, 5, 8, GOLD),
        stepDfpnMoveOrder(BLACK, 6, 9, 5, 8, GOLD)},
       {stepDfpnMoveOrder(BLACK, 6, 9, 5, 8, GOLD), stepDfpnMoveOrder(BLACK, 4, 9, 5, 8, GOLD),
        dropDfpnMoveOrder(BLACK, 5, 8, GOLD)}},
      {"runs [dropDfpnMoveOrder], [pawn, dropDfpnMoveOrder, pawn], [gold]",
       BLACK,
       "4k4/9/9/9/9/9/1P5P1/9/4KG3 b GP 1",
       {dropDfpnMoveOrder(BLACK, 5, 5, PAWN), pawn_2f, dropDfpnMoveOrder(BLACK, 9, 5, GOLD), pawn_8f, gold_4h},
       {dropDfpnMoveOrder(BLACK, 5, 5, PAWN), pawn_8f, pawn_2f, dropDfpnMoveOrder(BLACK, 9, 5, GOLD), gold_4h}},
      {"a promotion directly before its twin",
       BLACK,
       "4k4/9/9/4S4/9/9/9/9/4K4 b - 1",
       {silver_5c, dropDfpnMoveOrder(BLACK, 1, 3, GOLD), silver_5c_promoted},
       {silver_5c_promoted, silver_5c, dropDfpnMoveOrder(BLACK, 1, 3, GOLD)}},
      {"drops in front of the first board move are a run of their own",
       BLACK,
       "4k4/9/9/4S4/9/9/9/9/4K4 b - 1",
       {dropDfpnMoveOrder(BLACK, 1, 3, GOLD), silver_5c, silver_5c_promoted},
       {dropDfpnMoveOrder(BLACK, 1, 3, GOLD), silver_5c_promoted, silver_5c}},
      {"a twin behind another kind sorts in a later run",
       BLACK,
       "4k4/9/9/4S4/9/9/9/9/4KG3 b - 1",
       {silver_5c, gold_4h, silver_5c_promoted},
       {silver_5c, gold_4h, silver_5c_promoted}},
      {"dragon and rook never share a run",
       BLACK,
       "4k4/9/9/9/9/9/9/9/R3K3+R b - 1",
       {rook_9e, dragon_1c, rook_9h},
       {rook_9e, dragon_1c, rook_9h}},
      {"two rook moves share one", BLACK, "4k4/9/9/9/9/9/9/9/R3K3+R b - 1", {rook_9e, rook_9h}, {rook_9h, rook_9e}},
      // 5d is attacked by both WHITE golds: the silver alone (1 > 2) and a dropDfpnMoveOrder covered by it
      // (1 + 1 > 2) are unsafe there and follow the safe dropDfpnMoveOrder on rank 2.
      {"unsafe moves after safe ones",
       BLACK,
       "4k4/9/3g1g3/9/4S4/9/9/9/4K4 b G 1",
       {stepDfpnMoveOrder(BLACK, 5, 5, 5, 4, SILVER), dropDfpnMoveOrder(BLACK, 5, 4, GOLD),
        dropDfpnMoveOrder(BLACK, 1, 2, GOLD)},
       {dropDfpnMoveOrder(BLACK, 1, 2, GOLD), stepDfpnMoveOrder(BLACK, 5, 5, 5, 4, SILVER),
        dropDfpnMoveOrder(BLACK, 5, 4, GOLD)}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(sorted(c.player, c.sfen, c.given)), text(c.expected));
  }
}

// White golds on 6c and 4c both reach 5d, only 4c reaches 4d, and neither reaches 4f; the silver
// on 5e covers 5d and 4d. A move counts as safe only when the mover plus the other pieces covering
// the square outnumber the attackers, so a tie, as on 4d, is unsafe.
TEST(DfpnMoveOrderTest, SafetyCountsTheMoversAttackersAndADroppedPiece) {
  const NumEffectState state(test::stateFromSfen("4k4/9/3g1g3/9/4S4/9/9/9/4K4 b G 1"));
  const DfpnMoveOrder<BLACK> order(state);
  EXPECT_FALSE(order.isSafe(stepDfpnMoveOrder(BLACK, 5, 5, 5, 4, SILVER)));  // 1 against 2
  EXPECT_FALSE(order.isSafe(dropDfpnMoveOrder(BLACK, 5, 4, GOLD)));          // 1 + 1 against 2
  EXPECT_FALSE(order.isSafe(stepDfpnMoveOrder(BLACK, 5, 5, 4, 4, SILVER)));  // 1 against 1
  EXPECT_TRUE(order.isSafe(dropDfpnMoveOrder(BLACK, 4, 4, GOLD)));           // 1 + 1 against 1
  EXPECT_TRUE(order.isSafe(stepDfpnMoveOrder(BLACK, 5, 5, 4, 6, SILVER)));   // 1 against 0
}

}  // namespace
}  // namespace zuk::checkmate

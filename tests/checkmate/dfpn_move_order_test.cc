#include "checkmate/dfpn_move_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "state/num_effect_state.h"
#include "support/sfen_fixture.h"

namespace zuk::checkmate {
namespace {

using state::NumEffectState;

Move drop(Player p, int x, int y, Ptype t) { return Move(Position(x, y), t, p); }
Move step(Player p, int fx, int fy, int tx, int ty, Ptype after, bool promote = false) {
  return Move(Position(fx, fy), Position(tx, ty), after, PTYPE_EMPTY, promote, p);
}

std::vector<Move> sorted(Player p, const std::string& sfen, std::vector<Move> moves) {
  const NumEffectState state(test::stateFromSfen(sfen));
  if (p == BLACK)
    sortDfpnMoves<BLACK>(state, moves.data(), moves.data() + moves.size());
  else
    sortDfpnMoves<WHITE>(state, moves.data(), moves.data() + moves.size());
  return moves;
}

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

constexpr const char* KINGS = "4k4/9/9/9/9/9/9/9/4K4 b 2G2g 1";

TEST(DfpnMoveOrderTest, RunsAreSortedBySafetyRankFileOriginAndPromotion) {
  const Move pawn_2f = step(BLACK, 2, 7, 2, 6, PAWN), pawn_8f = step(BLACK, 8, 7, 8, 6, PAWN);
  const Move silver_5c = step(BLACK, 5, 4, 5, 3, SILVER), silver_5c_promoted = step(BLACK, 5, 4, 5, 3, PSILVER, true);
  const Move gold_4h = step(BLACK, 4, 9, 4, 8, GOLD);
  const Move rook_9e = step(BLACK, 9, 9, 9, 5, ROOK), rook_9h = step(BLACK, 9, 9, 9, 8, ROOK);
  const Move dragon_1c = step(BLACK, 1, 9, 1, 3, PROOK);
  // Files of one rank for each player: 5, 6, 4, 7, 3, 8, 2, 9, 1.
  std::vector<Move> black_files, white_files, black_files_sorted, white_files_sorted;
  for (int x = 1; x <= 9; ++x) {
    black_files.push_back(drop(BLACK, x, 5, GOLD));
    white_files.push_back(drop(WHITE, x, 5, GOLD));
  }
  for (int x : {5, 6, 4, 7, 3, 8, 2, 9, 1}) {
    black_files_sorted.push_back(drop(BLACK, x, 5, GOLD));
    white_files_sorted.push_back(drop(WHITE, x, 5, GOLD));
  }
  const std::vector<OrderCase> cases = {
      {"empty list", BLACK, KINGS, {}, {}},
      {"one move", BLACK, KINGS, {drop(BLACK, 1, 5, GOLD)}, {drop(BLACK, 1, 5, GOLD)}},
      {"drops only: one run, files", BLACK, KINGS, black_files, black_files_sorted},
      {"files for WHITE", WHITE, KINGS, white_files, white_files_sorted},
      {"BLACK: rank 7 before rank 3",
       BLACK,
       KINGS,
       {drop(BLACK, 5, 3, GOLD), drop(BLACK, 5, 7, GOLD)},
       {drop(BLACK, 5, 7, GOLD), drop(BLACK, 5, 3, GOLD)}},
      {"WHITE: rank 3 before rank 7",
       WHITE,
       KINGS,
       {drop(WHITE, 5, 7, GOLD), drop(WHITE, 5, 3, GOLD)},
       {drop(WHITE, 5, 3, GOLD), drop(WHITE, 5, 7, GOLD)}},
      {"same square: higher origin first, drop last",
       BLACK,
       "4k4/9/9/9/9/9/9/9/3GKG3 b G 1",
       {step(BLACK, 4, 9, 5, 8, GOLD), drop(BLACK, 5, 8, GOLD), step(BLACK, 6, 9, 5, 8, GOLD)},
       {step(BLACK, 6, 9, 5, 8, GOLD), step(BLACK, 4, 9, 5, 8, GOLD), drop(BLACK, 5, 8, GOLD)}},
      {"runs [drop], [pawn, drop, pawn], [gold]",
       BLACK,
       "4k4/9/9/9/9/9/1P5P1/9/4KG3 b GP 1",
       {drop(BLACK, 5, 5, PAWN), pawn_2f, drop(BLACK, 9, 5, GOLD), pawn_8f, gold_4h},
       {drop(BLACK, 5, 5, PAWN), pawn_8f, pawn_2f, drop(BLACK, 9, 5, GOLD), gold_4h}},
      {"a promotion directly before its twin",
       BLACK,
       "4k4/9/9/4S4/9/9/9/9/4K4 b - 1",
       {silver_5c, drop(BLACK, 1, 3, GOLD), silver_5c_promoted},
       {silver_5c_promoted, silver_5c, drop(BLACK, 1, 3, GOLD)}},
      {"drops in front of the first board move are a run of their own",
       BLACK,
       "4k4/9/9/4S4/9/9/9/9/4K4 b - 1",
       {drop(BLACK, 1, 3, GOLD), silver_5c, silver_5c_promoted},
       {drop(BLACK, 1, 3, GOLD), silver_5c_promoted, silver_5c}},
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
      // 5d is attacked by both WHITE golds: the silver alone (1 > 2) and a drop covered by it
      // (1 + 1 > 2) are unsafe there and follow the safe drop on rank 2.
      {"unsafe moves after safe ones",
       BLACK,
       "4k4/9/3g1g3/9/4S4/9/9/9/4K4 b G 1",
       {step(BLACK, 5, 5, 5, 4, SILVER), drop(BLACK, 5, 4, GOLD), drop(BLACK, 1, 2, GOLD)},
       {drop(BLACK, 1, 2, GOLD), step(BLACK, 5, 5, 5, 4, SILVER), drop(BLACK, 5, 4, GOLD)}},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text(sorted(c.player, c.sfen, c.given)), text(c.expected));
  }
}

TEST(DfpnMoveOrderTest, SafetyCountsTheMoversAttackersAndADroppedPiece) {
  const NumEffectState state(test::stateFromSfen("4k4/9/3g1g3/9/4S4/9/9/9/4K4 b G 1"));
  const DfpnMoveOrder<BLACK> order(state);
  EXPECT_FALSE(order.isSafe(step(BLACK, 5, 5, 5, 4, SILVER)));  // 1 against 2
  EXPECT_FALSE(order.isSafe(drop(BLACK, 5, 4, GOLD)));          // 1 + 1 against 2
  EXPECT_FALSE(order.isSafe(step(BLACK, 5, 5, 4, 4, SILVER)));  // 1 against 1
  EXPECT_TRUE(order.isSafe(drop(BLACK, 4, 4, GOLD)));           // 1 + 1 against 1
  EXPECT_TRUE(order.isSafe(step(BLACK, 5, 5, 4, 6, SILVER)));   // 1 against 0
}

}  // namespace
}  // namespace zuk::checkmate

/*
 * Tests the effect-based rating features: support and attack counts on a move's origin, the
 * cheapest attacker of the origin, a supported destination, and the pawn-attack, rook-defense and
 * bad-lance features. Each row gives a position, a move, a progress value and the expected feature
 * index with its name. Every row is checked for both players, and the pawn-attack rows replay a
 * last move first. Where a group has eight entries per value, the index ends in the band progress
 * / 2.
 */
#include "rating/effect_features.h"
#include "square_feature_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuk::rating {
namespace {

using zuk::test::HistoryRow;
using zuk::test::IndexRow;

TEST(EffectFeatures, OriginCounts) {
  // The index is (3*supporters + attackers)*8 + progress/2, with each count capped at 2. One
  // supporter against two knights at progress 9 gives (3*1 + 2)*8 + 4 = 44, named FE12. A pinned
  // supporter does not count, and a rook behind a supporter raises the count.
  const std::vector<IndexRow> rows = {
      {"a drop has no origin", "4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*5e", 0, -1},
      {"three unpinned supporters count 2", "4k4/9/9/9/4S4/3GPG3/9/9/4K4 b - 1", "5e5d", 0, 6 * 8, "FE20"},
      {"one pinned supporter counts 0", "3rk4/9/9/9/4S4/3G5/9/9/3K5 b - 1", "5e5d", 3, 0 * 8 + 1, "FE00"},
      {"one supporter with a rook behind counts 2", "4k4/9/9/9/4S4/4G4/9/9/K3R4 b - 1", "5e5d", 0, 6 * 8, "FE20"},
      {"one supporter, two opponent attackers, band 4", "4k4/9/3n1n3/9/4S4/4G4/9/9/K8 b - 1", "5e4d", 9, 44, "FE12"},
  };
  const FromEffectGroup group;
  for (const IndexRow& row : rows) zuk::test::expectIndexForBothPlayers(group, row);
  EXPECT_EQ(group[0].name(), "FE00");
  // Entry 71 = 8*8 + 7 is the last one, with both counts at 2.
  EXPECT_EQ(group[71].name(), "FE22");
  EXPECT_EQ(group[44].name(), "FE12");
}

TEST(EffectFeatures, CheapestAttackerOfTheOrigin) {
  // The index is ((moved type - PPAWN)*16 + cheapest attacker type)*8 + band; PTYPE_EMPTY, shown
  // as .., means no attacker. The promoting-silver row expects SILVER, so the moved type is taken
  // before the move, and the pawn beats the rook as the cheaper attacker.
  auto index = [](Ptype moved, Ptype attacker) { return ((moved - PPAWN) * 16 + attacker) * 8; };
  const std::vector<IndexRow> rows = {
      {"a promoting silver attacked by a pawn and a rook", "4k4/9/4p4/r3S4/9/9/9/9/K8 b - 1", "5d4c+", 3,
       index(SILVER, PAWN) + 1, "GI<FU"},
      {"a gold from an unattacked square", "4k4/9/9/9/4G4/9/9/9/K8 b - 1", "5e5d", 0, index(GOLD, PTYPE_EMPTY),
       "KI<.."},
      {"attacked only by the opponent king", "9/9/9/4k4/4G4/9/9/9/K8 b - 1", "5e6e", 0, index(GOLD, KING), "KI<OU"},
      {"a promoted silver is its own type", "4k4/9/9/9/4+S4/9/9/9/K8 b - 1", "5e5d", 0, index(PSILVER, PTYPE_EMPTY),
       "NG<.."},
      {"a drop gives -1", "4k4/9/9/9/9/9/9/9/K8 b G 1", "G*5e", 0, -1},
  };
  const PtypeAttackedGroup group;
  for (const IndexRow& row : rows) zuk::test::expectIndexForBothPlayers(group, row);
  EXPECT_EQ(group[1488].name(), "GI<FU");
  EXPECT_EQ(group[896].name(), "KI<..");
}

TEST(EffectFeatures, SupportedDestination) {
  // The single feature reports band 13/2 = 6. A board move always matches, and a drop matches only
  // on a square an own piece covers.
  const std::vector<IndexRow> rows = {
      {"every board move", "4k4/9/9/9/4G4/9/9/9/K8 b - 1", "5e5d", 13, 6, "TS"},
      {"a drop on a square no own piece covers", "4k4/9/9/9/9/9/9/9/K8 b G 1", "G*5e", 13, -1},
      {"a drop on a covered square", "4k4/9/9/9/9/4G4/9/9/K8 b G 1", "G*5e", 13, 6, "TS"},
  };
  const ToSupportedGroup group;
  for (const IndexRow& row : rows) zuk::test::expectIndexForBothPlayers(group, row);
}

TEST(EffectFeatures, PawnAttackRookDefenseAndBadLance) {
  const PawnAttackGroup pawnAttack;
  const char* pawnTaken = "4k4/9/9/4s4/4P4/9/9/9/K8 w P 1";
  // The last move, WHITE's silver taking the pawn on 5e, sets up the history. Only a drop on that
  // file after an unpromoted pawn was taken matches, at band 5/2 = 2.
  for (const HistoryRow& row : std::vector<HistoryRow>{
           {"a pawn drop on the file of a pawn just taken", pawnTaken, "5d5e", "P*5g", 5, 2, "PA"},
           {"on another file", pawnTaken, "5d5e", "P*4g", 5, -1},
           {"after a tokin was taken", "4k4/9/9/4s4/4+P4/9/9/9/K8 w P 1", "5d5e", "P*5g", 5, -1},
           {"at the start of the game", "4k4/9/9/9/9/9/9/9/K8 b P 1", "", "P*5g", 5, -1},
       })
    zuk::test::expectIndexAfterMoves(pawnAttack, row);

  // The group is built by hand with one feature, so a match is index 0. The rows show that it
  // holds at progress 8 but not at progress 9.
  Group rookDefense("RookDefense");
  rookDefense.push_back(new RookDefense());
  const char* facing = "4k4/1r7/9/9/9/9/9/7R1/K8 b - 1";
  for (const IndexRow& row : std::vector<IndexRow>{
           {"onto the file of the opponent rook in front, progress 8", facing, "2h8h", 8, 0, "RookDefense"},
           {"the same at progress 9", facing, "2h8h", 9, -1},
           {"the opponent rook behind the destination", "4k4/9/9/9/9/9/9/7R1/Kr7 b - 1", "2h8h", 0, -1},
           {"the other rook is the mover's own", "4k4/1R7/9/9/9/9/9/7R1/K8 b - 1", "2h7h", 0, -1},
           {"the other rook is in a hand", "4k4/9/9/9/9/9/9/7R1/K8 b r 1", "2h8h", 0, -1},
           {"a gold moves", "4k4/1r7/9/9/9/9/9/7G1/K8 b - 1", "2h2g", 0, -1},
       })
    zuk::test::expectIndexForBothPlayers(rookDefense, row);

  // Index 0 is the weak form and 1 the strong form, where an opponent piece also covers the square
  // in front of the dropped lance. A promoted pawn on the file does not block either form.
  const BadLanceGroup badLance;
  for (const IndexRow& row : std::vector<IndexRow>{
           {"the opponent can block with a pawn", "4k4/9/9/9/9/9/9/9/K8 b Lp 1", "L*2e", 0, 0, "WeakBadLance"},
           {"and it covers the square in front", "4k4/9/7g1/9/9/9/9/9/K8 b Lp 1", "L*2e", 0, 1, "StrongBadLance"},
           {"the square in front is taken", "4k4/9/9/7s1/9/9/9/9/K8 b Lp 1", "L*2e", 0, -1},
           {"the opponent has no pawn in hand", "4k4/9/9/9/9/9/9/9/K8 b L 1", "L*2e", 0, -1},
           {"the opponent has a pawn on the file", "4k4/7p1/9/9/9/9/9/9/K8 b Lp 1", "L*2e", 0, -1},
           {"a promoted pawn on the file does not stop it", "4k4/7+p1/9/9/9/9/9/9/K8 b Lp 1", "L*2e", 0, 0},
           {"not a lance", "4k4/9/9/9/9/9/9/9/K8 b Sp 1", "S*2e", 0, -1},
       })
    zuk::test::expectIndexForBothPlayers(badLance, row);
}

}  // namespace
}  // namespace zuk::rating

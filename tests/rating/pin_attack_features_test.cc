/*
 * Checks the pin group, which indexes a move that newly attacks a pinned piece by the moving type,
 * the pinned piece's type and whose piece it is. The layout test reads names at chosen indices.
 * The scene tests run positions and moves through the threat-scene helpers for both players.
 */
#include "rating/pin_attack_features.h"

#include "threat_scene.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk::rating {
namespace {

using zuk::test::expectIndices;
using zuk::test::forBothPlayers;
using zuk::test::NO_LAST_MOVE;
using zuk::test::ThreatScene;

// Sixteen entries per pair of types: eight marked ! for an opponent's pinned piece, then eight
// marked = for the mover's own. Subtracting 2 puts the first type, named TO, at 0, as group[0]
// shows.
constexpr int pinIndex(Ptype moved, Ptype pinned, bool own) {
  return ((moved - 2) * 14 + (pinned - 2)) * 16 + (own ? 8 : 0);
}

TEST(PinAttackFeatures, LayoutAndNames) {
  PinGroup group;
  EXPECT_EQ(static_cast<int>(group.size()), zuk::test::standardSize(group.name()));
  EXPECT_EQ(group[0].name(), "TO>TO!");
  // 0 and 7 share a name because each combination spans eight copies.
  EXPECT_EQ(group[7].name(), "TO>TO!");
  EXPECT_EQ(group[8].name(), "TO>TO=");
  EXPECT_EQ(group[16].name(), "TO>NY!");
  EXPECT_EQ(group[pinIndex(ROOK, BISHOP, false)].name(), "HI>KA!");
  EXPECT_EQ(group[pinIndex(ROOK, BISHOP, true)].name(), "HI>KA=");
  EXPECT_EQ(group[group.size() - 1].name(), "HI>HI=");
  EXPECT_FALSE(group.effectiveInCheck());
}

TEST(PinAttackFeatures, NewAttacksOnPinnedPiecesFromSafeSquares) {
  // BLACK's rook on 5i pins WHITE's bishop on 5c to its king on 5a.
  const char* bishopPinned = "4k4/9/4b4/9/9/9/9/9/K3R4 b RG 1";
  // The unpinned silver on 2b guarding the drop square gives -1. The gold rows show that an attack
  // the piece already made from its origin does not count as new.
  expectIndices(
      PinGroup(),
      {
          {"rook dropped onto the pinned bishop's rank", bishopPinned, NO_LAST_MOVE, "R*2c",
           pinIndex(ROOK, BISHOP, false)},
          {"an unpinned silver guards the drop square", "4k4/7s1/4b4/9/9/9/9/9/K3R4 b RG 1", NO_LAST_MOVE, "R*2c", -1},
          {"only the pinned bishop guards the drop square", bishopPinned, NO_LAST_MOVE, "G*4d",
           pinIndex(GOLD, BISHOP, false)},
          {"a gold that attacked the bishop from its origin", "4k4/9/4b4/5G3/9/9/9/9/K3R4 b - 1", NO_LAST_MOVE, "4d4c",
           -1},
          {"a gold that newly attacks the bishop", "4k4/9/4b4/6G2/9/9/9/9/K3R4 b - 1", NO_LAST_MOVE, "3d4c",
           pinIndex(GOLD, BISHOP, false)},
          {"a silver dropped onto the mover's own pinned silver", "4l3k/9/9/9/9/9/9/4S4/4K4 b S 1", NO_LAST_MOVE,
           "S*4g", pinIndex(SILVER, SILVER, true)},
          {"a promoted pinned piece is its own type", "4l3k/9/9/9/9/9/9/4+S4/4K4 b S 1", NO_LAST_MOVE, "S*4g",
           pinIndex(SILVER, PSILVER, true)},
          {"nothing pinned", "4k4/9/4b4/9/9/9/9/9/K8 b R 1", NO_LAST_MOVE, "R*2c", -1},
      },
      8);
}

TEST(PinAttackFeatures, OpponentPinnedPiecesComeFirst) {
  // The silver dropped on 4g attacks BLACK's own silver on 5h, pinned by WHITE's lance on 5a,
  // and WHITE's gold on 3f, pinned by BLACK's bishop on 6c against WHITE's king on 2g.
  const char* both = "4l4/9/3B5/9/9/6g2/7k1/4S4/4K4 b S 1";
  // The silver on 4g attacks both pinned pieces. findMatch returns the entry for the opponent's
  // gold, 3 above that pair's base.
  forBothPlayers(both, NO_LAST_MOVE, "S*4g", 6, [](ThreatScene& scene, const char* player) {
    ASSERT_TRUE(scene.context.opPinned.any()) << player;
    EXPECT_EQ(PinGroup().findMatch(scene.state, scene.move, scene.context), pinIndex(SILVER, GOLD, false) + 3)
        << player;
    // The first PinAttack argument is true for the opponent's pinned gold. The silver-on-silver
    // pattern matches only with false, the mover's own pinned silver.
    EXPECT_TRUE(PinAttack(true, SILVER, GOLD).match(scene.state, scene.move, scene.context)) << player;
    EXPECT_TRUE(PinAttack(false, SILVER, SILVER).match(scene.state, scene.move, scene.context)) << player;
    EXPECT_FALSE(PinAttack(true, SILVER, SILVER).match(scene.state, scene.move, scene.context)) << player;
  });
}

}  // namespace
}  // namespace zuk::rating

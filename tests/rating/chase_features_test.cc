/*
 * Tests ChaseGroup, whose features describe a move or drop that attacks the piece the opponent
 * just moved. chaseIndex and boardSlot rebuild the group's index layout, which the names and the
 * fields of one drop feature confirm. A table of positions, last moves and answers then checks the
 * chosen index. It covers kind 0 for a capture, 1 for a drop, 2 when the piece left a square the
 * mover attacks, and 3 otherwise, plus the cases that give -1.
 */
#include "rating/chase_features.h"

#include "threat_scene.h"

#include <gtest/gtest.h>

namespace zuk::rating {
namespace {

using zuk::test::expectIndices;
using zuk::test::NO_LAST_MOVE;

// Each kind spans 308 indices, 22 per target type, counted from type value 2.
constexpr int chaseIndex(int kind, Ptype target, int slot) { return 308 * kind + 22 * (target - 2) + slot; }
// Promoted types take slot self - 2, and each unpromoted type takes an even slot from 6, with its
// drop slot right after it.
constexpr int boardSlot(Ptype self) { return isPromoted(self) ? self - 2 : 6 + 2 * (self - KING); }

TEST(ChaseFeatures, LayoutAndNames) {
  ChaseGroup group;
  EXPECT_EQ(static_cast<int>(group.size()), zuk::test::standardSize(group.name()));
  EXPECT_EQ(group[0].name(), "TOm>TOc");
  // Slot 6 is the king's board slot and slot 7 its drop slot.
  EXPECT_EQ(group[6].name(), "OUm>TOc");
  EXPECT_EQ(group[7].name(), "OUd>TOc");
  EXPECT_EQ(group[21].name(), "HId>TOc");
  EXPECT_EQ(group[196].name(), "HIm>FUc");
  EXPECT_EQ(group[chaseIndex(1, KNIGHT, boardSlot(LANCE))].name(), "KYm>KEd");
  EXPECT_EQ(group[chaseIndex(2, PAWN, boardSlot(ROOK))].name(), "HIm>FUe");
  // Kinds 2 and 3 give the same name, both ending in "e".
  EXPECT_EQ(group[chaseIndex(3, PAWN, boardSlot(ROOK))].name(), "HIm>FUe");
  EXPECT_EQ(group[group.size() - 1].name(), "HId>HIe");
  // Adding 1 to the lance's board slot gives its drop feature.
  const Chase& lanceDrop = static_cast<const Chase&>(group[chaseIndex(1, KNIGHT, boardSlot(LANCE) + 1)]);
  EXPECT_EQ(lanceDrop.self(), LANCE);
  EXPECT_EQ(lanceDrop.target(), KNIGHT);
  EXPECT_TRUE(lanceDrop.drop());
  EXPECT_EQ(lanceDrop.type(), 1);
  EXPECT_FALSE(group.effectiveInCheck());
}

TEST(ChaseFeatures, AttacksOnTheLastMovedPiece) {
  // WHITE's pawn takes on 5e; BLACK's rook on 5h chases it.
  const char* pawnTakes = "k8/9/9/4p4/4P4/9/9/4R4/K8 w - 1";
  // This ties the layout helpers to group[196], named "HIm>FUc".
  ASSERT_EQ(chaseIndex(0, PAWN, boardSlot(ROOK)), 196);
  expectIndices(
      ChaseGroup(),
      {
          {"rook chases a capturing pawn", pawnTakes, "5d5e", "5h5g", 196},
          {"a capture stays kind 0 though its origin is attacked", "k8/9/9/4p4/4PS3/9/9/4R4/K8 w - 1", "5d5e", "5h5g",
           196},
          {"the pawn left a square BLACK attacks", "k8/9/9/4p4/5S3/9/9/4R4/K8 w - 1", "5d5e", "5h5g",
           chaseIndex(2, PAWN, boardSlot(ROOK))},
          {"any other pawn move", "k8/9/9/4p4/9/9/9/4R4/K8 w - 1", "5d5e", "5h5g",
           chaseIndex(3, PAWN, boardSlot(ROOK))},
          {"a dragon chases", "k8/9/9/4p4/9/9/9/4+R4/K8 w - 1", "5d5e", "5h5g", chaseIndex(3, PAWN, boardSlot(PROOK))},
          {"lance chases a dropped knight", "k8/9/9/9/9/9/9/9/K3L4 w n 1", "N*5c", "5i5f",
           chaseIndex(1, KNIGHT, boardSlot(LANCE))},
          {"a dropped lance chases it", "k8/9/9/9/9/9/9/9/K8 w n 1", "N*5c", "L*5f",
           chaseIndex(1, KNIGHT, boardSlot(LANCE) + 1)},
          {"moving away along the line through its own origin", pawnTakes, "5d5e", "5h5i", -1},
          {"taking the chased piece", pawnTakes, "5d5e", "5h5e", -1},
          {"no last move", "k8/9/9/9/4p4/9/9/4R4/K8 b - 1", NO_LAST_MOVE, "5h5g", -1},
          {"after a pass", "k8/9/9/9/4p4/9/9/4R4/K8 w - 1", zuk::test::PASS, "5h5g", -1},
      },
      1);
}

}  // namespace
}  // namespace zuk::rating

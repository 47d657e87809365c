/*
 * Checks groups that index a move by where it lands: its rank or file, its distance across or
 * along from either king, and what it does to the squares around a king. Every index is a base
 * times 8 plus a band, and the rows agree with band = progress / 2, as progress 5 giving 2 and 15
 * giving 7. Worked rows run through the fixture for both players. The name tests check the name
 * helpers and that every band copy shares one name.
 */
#include "rating/position_features.h"
#include "rating/king8_features.h"
#include "square_feature_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuk::rating {
namespace {

using zuk::test::IndexRow;

TEST(PositionFeatures, WorkedExamplesOfThePositionGroups) {
  // Rank blocks are 168 wide, 21 piece slots of 8 bands each. So the promoting pawn on rank 3
  // lands at 2*168 with slot 0 and band 0, the pawn move at progress 9 is 412, and the pawn drop
  // at progress 0 is 416.
  const std::vector<IndexRow> rankRows = {
      {"pawn moving (not promoting) to rank 3", "4k4/9/9/4P4/9/9/9/9/4K4 b - 1", "5d5c", 9, 412, "PY3-FUm"},
      {"silver to rank 3, band 2", "4k4/9/9/2S6/9/9/9/9/4K4 b - 1", "7d7c", 5, 458, "PY3-GIm"},
      {"pawn drop on rank 3 at progress 0", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5c", 0, 416, "PY3-FUd"},
      {"promoting pawn counts as PPAWN", "4k4/9/9/4P4/9/9/9/9/4K4 b - 1", "5d5c+", 0, 2 * 168, "PY3-TOm"},
      {"progress 14 is band 7", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5c", 14, 423},
      {"progress 15 is band 7 too", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5c", 15, 423},
  };
  // Files fold around the centre, so file 6 uses file 4's block at 3*168. The king row is 4*168 +
  // 8*6 + 1 at progress 3.
  const std::vector<IndexRow> fileRows = {
      {"bishop drop on file 8 at progress 15", "4k4/9/9/9/9/9/9/9/4K4 b B 1", "B*8e", 15, 319, "PX2-KAd"},
      {"silver to file 7, band 2", "4k4/9/9/2S6/9/9/9/9/4K4 b - 1", "7d7c", 4, 458, "PX3-GIm"},
      {"promoting pawn on file 1", "4k4/9/9/8P/9/9/9/9/4K4 b - 1", "1d1c+", 0, 0, "PX1-TOm"},
      {"file 6 folds onto file 4", "4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*6e", 0, 3 * 168 + 8 * 8, "PX4-KId"},
      {"king on the centre file", "4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 3, 4 * 168 + 6 * 8 + 1, "PX5-OUm"},
  };
  PositionYGroup ranks;
  PositionXGroup files;
  for (const IndexRow& row : rankRows) zuk::test::expectIndexForBothPlayers(ranks, row);
  for (const IndexRow& row : fileRows) zuk::test::expectIndexForBothPlayers(files, row);
}

TEST(PositionFeatures, WorkedExamplesOfTheKingRelativeGroups) {
  // X indices are ((destination distance*10 + origin distance)*14 + type - PPAWN)*8 + band, with
  // origin 9 for a drop. The silver row is ((2*10 + 1)*14 + SILVER - PPAWN)*8 + 3 = 2443.
  const std::vector<IndexRow> attackX = {
      {"silver from file 4 to file 3, king on file 5", "4k4/9/9/9/5S3/9/9/9/4K4 b - 1", "4e3d", 6, 2443, "X1->2GI"},
      {"pawn drop on file 2, king on file 5", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*2e", 0, 4432, "Xd3FU"},
      {"rook drop on file 5, king on file 3", "6k2/9/9/9/9/9/9/9/4K4 b R 1", "R*5e", 0, 3352, "Xd2HI"},
      {"without the opponent king", "9/9/9/9/9/9/9/9/4K4 b R 1", "R*5e", 0, -1},
  };
  const std::vector<IndexRow> defenseX = {
      {"a king move measures from itself", "4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i4h", 0, ((1 * 10 + 0) * 14 + 6) * 8,
       "X0->1OU"},
      {"without the own king", "4k4/9/9/9/9/9/9/9/9 b R 1", "R*5e", 0, -1},
  };
  // Y differences are rank minus the king's rank for BLACK, so a gold moving from rank 5 to 4 with
  // the king on 8 goes from -3 to -4. Each difference is offset by 8, with 18 origin values per
  // destination and origin 9 for a drop.
  const std::vector<IndexRow> defenseY = {
      {"gold from rank 5 to 4, own king on rank 8", "4k4/9/9/9/4G4/9/9/4K4/9 b - 1", "5e5d", 11, 8685, "Y-3->-4KI"},
      {"gold from rank 8 to 7, own king on rank 9", "4k4/9/9/9/9/9/9/4G4/4K4 b - 1", "5h5g", 4, 12936 + 2, "Y-1->-2KI"},
      {"a king move has origin difference 0", "4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 0,
       (((-1 + 8) * 18 + 8) * 14 + 6) * 8, "Y0->-1OU"},
  };
  const std::vector<IndexRow> attackY = {
      {"the last index: rook drop 8 ranks behind the king", "4k4/9/9/9/9/9/9/9/K8 b R 1", "R*5i", 15, 34271, "Yd8HI"},
      {"without the opponent king", "9/9/9/9/9/9/9/9/4K4 b R 1", "R*5e", 0, -1},
  };
  for (const IndexRow& row : attackX) zuk::test::expectIndexForBothPlayers(RelativeKingXGroup(true), row);
  for (const IndexRow& row : defenseX) zuk::test::expectIndexForBothPlayers(RelativeKingXGroup(false), row);
  for (const IndexRow& row : defenseY) zuk::test::expectIndexForBothPlayers(RelativeKingYGroup(false), row);
  for (const IndexRow& row : attackY) zuk::test::expectIndexForBothPlayers(RelativeKingYGroup(true), row);
}

TEST(PositionFeatures, NamesAndLayout) {
  // The name helpers take the destination value first and the origin second; an origin of 9 prints
  // d for a drop.
  EXPECT_EQ(RelativeKingX::name(2, 3, true, PAWN), "X3->2FU");
  EXPECT_EQ(RelativeKingX::name(0, 9, false, GOLD), "Xd0KI");
  EXPECT_EQ(RelativeKingX::name(1, 0, true, KING), "X0->1OU");
  EXPECT_EQ(RelativeKingY::name(3, 9, true, PAWN), "Yd3FU");
  EXPECT_EQ(RelativeKingY::name(0, 2, false, ROOK), "Y2->0HI");
  EXPECT_EQ(RelativeKingY::name(-2, -1, false, SILVER), "Y-1->-2GI");
  EXPECT_EQ(PositionX::name(5), "PX5-");
  EXPECT_EQ(PositionY(GOLD, true, 1).name(), "PY1-KId");
  EXPECT_EQ(PositionY(KING, false, 9).name(), "PY9-OUm");
  EXPECT_EQ(PositionX(PAWN, true, 5).name(), "PX5-FUd");

  // Eight equal copies per combination; attack and defence groups share their names.
  const RelativeKingXGroup attack(true), defense(false);
  // A step of 97 is 1 mod 8, so the samples cover every band. Each sample must be named like its
  // band-0 copy and like the defence group's entry.
  for (int i = 0; i < static_cast<int>(attack.size()); i += 97) {
    EXPECT_EQ(attack[i].name(), attack[i - i % 8].name()) << i;
    EXPECT_EQ(attack[i].name(), defense[i].name()) << i;
  }
  const PositionXGroup files;
  // positionPieceSlot must invert the slot layout: the slot-th 8-wide entry of the first file
  // block has that slot.
  for (int slot = 0; slot < 21; ++slot)
    EXPECT_EQ(positionPieceSlot(static_cast<const PositionX&>(files[slot * 8]).ptype(),
                                static_cast<const PositionX&>(files[slot * 8]).drop()),
              slot);
}

TEST(KingNeighbourhoodFeatures, WorkedExamplesOfAttackKing8) {
  // Entries are 29 target slots per moved type and 14 types per count class; slot 28 is the empty
  // square. The first row is ((4*14 + GOLD - PPAWN)*29 + 28)*8 = 14840, with class 1*3 + 1 for
  // =11.
  auto index = [](int countClass, Ptype moved, int slot) {
    return ((countClass * 14 + moved - PPAWN) * 29 + slot) * 8;
  };
  const std::vector<IndexRow> rows = {
      {"gold drop two ranks below the king, covered once by each side", "4k4/5g3/9/3S5/9/9/9/9/4K4 b G 1", "G*5c", 1,
       14840, "KI-..=11"},
      {"rook along rank 4 reaches the silver in front of the king", "4k4/4s4/9/1R7/9/9/9/9/4K4 b - 1", "8d5d", 0,
       index(0 * 3 + 1, ROOK, 23), "HI-GI!01"},
      {"the line to the block is blocked", "4k4/4s4/4p4/1R7/9/9/9/9/4K4 b - 1", "8d5d", 0, -1},
      {"a board move reaching the block directly", "4k4/9/9/4G4/9/9/9/9/4K4 b - 1", "5d5c", 0, -1},
      {"the rook already attacked the examined square", "4k4/2R6/9/9/9/9/9/9/K8 b - 1", "7b8b", 0, -1},
      {"a rook retreating along its line to the block", "4k4/9/4R4/9/9/9/9/9/K8 b - 1", "5c5f", 0, -1},
      {"the line's first block square is off the board", "k8/9/9/9/9/9/9/9/4K4 b B 1", "B*5a", 0, -1},
      {"a pinned attacker does not count", "4k4/3b5/9/5S3/9/7K1/9/9/9 b G 1", "G*5c", 0, index(0 * 3 + 1, GOLD, 28),
       "KI-..=01"},
      {"a lone attacker with a bishop behind counts twice", "4k4/9/9/3S5/9/1B7/9/9/K8 b G 1", "G*5c", 0,
       index(2 * 3 + 0, GOLD, 28), "KI-..=20"},
      {"without the opponent king", "9/9/9/9/9/9/9/9/4K4 b G 1", "G*5c", 0, -1},
  };
  const AttackKing8Group group;
  for (const IndexRow& row : rows) zuk::test::expectIndexForBothPlayers(group, row);
}

TEST(KingNeighbourhoodFeatures, WorkedExamplesOfDefenseKing8) {
  // A king move at danger 2 is ((2*14 + 6)*2 + 1)*8 = 552. A pawn drop at danger 0 with progress 3
  // is 16*8 + 1 = 129.
  auto index = [](int danger, Ptype moved, bool drop) {
    return ((danger * 14 + moved - PPAWN) * 2 + (drop ? 0 : 1)) * 8;
  };
  const std::vector<IndexRow> rows = {
      {"king move at danger 2", "4kl3/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 0, 552, "OU-m2"},
      {"pawn drop next to the king at danger 0", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5h", 3, 128 + 1, "FU-d0"},
      {"the same pawn two squares away", "4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5g", 3, -1},
      {"king on file 9, nothing attacked: danger 1", "4k4/9/9/9/9/9/9/9/K8 b - 1", "9i8h", 0, index(1, KING, false)},
      {"three attacked neighbours: danger 3", "k8/9/9/9/9/9/9/8r/4K4 b - 1", "5i4i", 0, index(3, KING, false)},
      {"edge file and three attacked: still 3", "4k4/9/9/9/9/9/9/8r/K8 b - 1", "9i8i", 0, index(3, KING, false)},
      {"a piece leaving the king's side", "4k4/9/9/9/9/9/9/3S5/4K4 b - 1", "6h6g", 0, index(0, SILVER, false)},
      {"a piece covering the block from afar", "4k4/9/9/9/9/9/9/9/4K4 b R 1", "R*5e", 0, index(0, ROOK, true)},
      {"onto the line of an opponent bishop aimed at the block", "4k4/9/9/b8/9/9/9/9/4K4 b G 1", "G*7f", 0,
       index(2, GOLD, true)},
      {"onto the line of an opponent rook aimed at the block", "4r3k/9/9/9/9/9/9/9/3K5 b G 1", "G*5e", 0,
       index(2, GOLD, true)},
      {"onto the line of an opponent lance aimed at the block", "4k4/9/4l4/9/9/9/9/9/4K4 b G 1", "G*5e", 0,
       index(1, GOLD, true)},
      {"a lower-numbered promoted lance ends the test", "4k4/9/9/3+ll4/9/9/9/9/4K4 b G 1", "G*5e", 0, -1},
      {"without the own king", "4k4/9/9/9/9/9/9/9/9 b P 1", "P*5h", 0, -1},
  };
  const DefenseKing8Group group;
  for (const IndexRow& row : rows) zuk::test::expectIndexForBothPlayers(group, row);
  EXPECT_EQ(DefenseKing8::name(GOLD, false, 2), "KI-m2");
  EXPECT_EQ(AttackKing8::name(PAWN, GOLD, true), "FU-KI=");
  EXPECT_EQ(AttackKing8(0, 1, PAWN, GOLD, true).name(), "FU-KI=01");
  EXPECT_EQ(AttackKing8(2, 0, ROOK, KING, false).name(), "HI-OU!20");
  // Band 5 of the king-move entry at danger 0 carries the same name as band 0.
  EXPECT_EQ(group[((0 * 14 + 6) * 2 + 1) * 8 + 5].name(), "OU-m0");
}

}  // namespace
}  // namespace zuk::rating

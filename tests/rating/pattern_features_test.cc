/*
 * Checks the pattern groups, which index a move by the piece moved, what stands on a square one or
 * two steps from its destination, and how many pieces of each side attack that square. It also
 * checks the long-line and block groups, which index what a sliding piece's line meets. Each
 * worked row gives a position, a move and the expected index and name, and the fixture checks that
 * row for both players. The layout tests rebuild indices from names and accessors, so the
 * arithmetic here must match the groups' own numbering.
 */
#include "rating/pattern_features.h"
#include "rating/pattern_long_features.h"
#include "square_feature_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zuk::rating {
namespace {

using zuk::test::IndexRow;

// Index of a pattern feature from its parts, as the weight files order them.
int patternIndex(int countClass, Ptype moved, int target) { return 420 * countClass + 30 * (moved - PPAWN) + target; }
// patternIndex lays out 30 targets per moved type and 14 moved types per count class, so 420 per
// class. Nine classes, attack*3 + defense, give 3780 entries. Targets 0 to 27 are 2*(type -
// PPAWN), plus 1 for an opponent piece, and these two follow them. For example U-HI-XX=22 is 420*8
// + 30*13 + 29 = 3779.
constexpr int EMPTY = 28;
constexpr int EDGE = 29;

// A case gives one or two directions from the destination. With a second direction the target is
// reached by both steps in turn. The two digits after = or ! count the mover's and the opponent's
// attackers of the target, so =10 is class 3 and =20 is class 6.
TEST(PatternFeatures, WorkedExamples) {
  struct Case {
    Direction direction;
    Direction direction2;
    IndexRow row;
  };
  const Direction NONE = NO_SECOND_DIRECTION;
  const std::vector<Case> cases = {
      {U, NONE, {"rook to its last rank: the edge", "8k/9/9/9/4R4/9/9/9/4K4 b - 1", "5e5a", 0, 419, "U-HI-XX=00"}},
      {U,
       U,
       {"one rank short of the far edge: second step off", "8k/9/9/9/9/9/9/9/4K4 b G 1", "G*5b", 0,
        patternIndex(0, GOLD, EDGE), "UU-KI-XX=00"}},
      {U,
       U,
       {"on the last rank: first step off", "8k/9/9/9/9/9/9/9/4K4 b G 1", "G*5a", 0, patternIndex(0, GOLD, EDGE),
        "UU-KI-XX=00"}},
      {U,
       U,
       {"two ranks ahead, an opponent pawn", "8k/9/4p4/9/9/9/9/9/4K4 b G 1", "G*5e", 0,
        patternIndex(0, GOLD, 2 * (PAWN - PPAWN) + 1), "UU-KI-FU!00"}},
      {D,
       NONE,
       {"one step forward: the origin counts as empty", "4k4/9/9/9/9/4S4/9/9/4K4 b - 1", "5f5e", 0,
        patternIndex(0, SILVER, EMPTY), "D-GI-..=00"}},
      {D,
       NONE,
       {"the origin's counts from before the move", "4k4/9/9/9/9/4S4/5G3/9/4K4 b - 1", "5f5e", 0,
        patternIndex(3, SILVER, EMPTY), "D-GI-..=10"}},
      {UUR,
       NONE,
       {"a drop on 1a looks off the board", "4k4/9/9/9/9/9/9/9/4K4 b G 1", "G*1a", 0, patternIndex(0, GOLD, EDGE),
        "UUR-KI-XX=00"}},
      {U, NONE, {"a king move uses the king block", "4k4/9/9/9/9/9/9/9/4K4 b - 1", "5i5h", 0, 208, "U-OU-..=00"}},
      {U,
       NONE,
       {"a king on the target like any piece", "9/9/9/4k4/9/4P4/9/9/4K4 b - 1", "5f5e", 0,
        patternIndex(0, PAWN, 2 * (KING - PPAWN) + 1), "U-FU-OU!00"}},
      {L,
       NONE,
       {"the mover's own piece", "4k4/9/9/9/9/9/9/3G5/4K4 b - 1", "5i5h", 0, patternIndex(3, KING, 2 * (GOLD - PPAWN)),
        "L-OU-KI=10"}},
      {U,
       NONE,
       {"the moving piece counts from its origin; a bishop behind makes two", "4k4/9/9/9/4G4/9/2B6/9/K8 b - 1", "5e4e",
        0, patternIndex(6, GOLD, EMPTY), "U-KI-..=20"}},
      {U,
       NONE,
       {"a pinned piece of the mover does not count", "4r3k/9/9/9/9/9/9/4G4/4K1S2 b - 1", "3i4h", 0,
        patternIndex(0, SILVER, EMPTY), "U-GI-..=00"}},
  };
  // Each case builds the group from its directions and runs the row through the fixture for both
  // players.
  for (const Case& c : cases) zuk::test::expectIndexForBothPlayers(PatternGroup(c.direction, c.direction2), c.row);
}

TEST(PatternFeatures, TargetsNamesAndLayout) {
  // Directions turn with the player: U is one rank toward higher y for WHITE and lower y for
  // BLACK. A second direction adds to the first, so BLACK UR then R from (5,5) goes to (4,4) and
  // then (3,4).
  EXPECT_EQ(patternTarget(Position(5, 5), WHITE, U, NO_SECOND_DIRECTION), Position(5, 6));
  EXPECT_EQ(patternTarget(Position(5, 5), BLACK, U, NO_SECOND_DIRECTION), Position(5, 4));
  EXPECT_EQ(patternTarget(Position(5, 5), BLACK, UR, R), Position(3, 4));
  EXPECT_EQ(patternTarget(Position(5, 5), WHITE, UUL, NO_SECOND_DIRECTION), Position(4, 7));

  const PatternGroup u(U), dr(DR), urr(UR, R);
  EXPECT_EQ(u.name(), "PatternU");
  EXPECT_EQ(urr.name(), "PatternURR");
  EXPECT_EQ(u[patternIndex(7, PAWN, 2 * (GOLD - PPAWN) + 1)].name(), "U-FU-KI!21");
  EXPECT_EQ(dr[patternIndex(0, KING, EDGE)].name(), "DR-OU-XX=00");
  // The last entry: class 8, rook, edge.
  EXPECT_EQ(u[3779].name(), "U-HI-XX=22");
  // 180 = 30*6 starts the king block with an own promoted pawn; 208 and 209 end it with the empty
  // square and the edge.
  EXPECT_EQ(u[180].name(), "U-OU-TO=00");
  EXPECT_EQ(u[209].name(), "U-OU-XX=00");
  // Rebuilds the first, last and two inner indices from the pattern's own fields, so the accessors
  // must agree with patternIndex.
  for (int i : {0, 419, 1234, 3779}) {
    const Pattern& p = static_cast<const Pattern&>(u[i]);
    EXPECT_EQ(patternIndex(p.attack() * 3 + p.defense(), p.ptype(),
                           p.target() == PTYPE_EMPTY  ? EMPTY
                           : p.target() == PTYPE_EDGE ? EDGE
                                                      : 2 * (p.target() - PPAWN) + (p.sameOwner() ? 0 : 1)),
              i);
  }
}

// Long groups use blocks of 523: nine count classes of 58, then one edge slot at 522. Inside a
// class a piece is 4*(type - PPAWN), plus 1 for an opponent's, plus 2 when the name shows -
// instead of p. 56 and 57 are an empty end with p and with -.
TEST(LongPatternFeatures, WorkedExamples) {
  const std::vector<IndexRow> patLong2 = {
      {"a rook whose origin is the last square before the edge", "4k4/9/9/9/9/9/9/9/K3R4 b - 1", "5i5g", 0, 522,
       "D-HI-XX=p00"},
      {"the walk passes the origin and ends at the next piece", "4k4/9/9/9/4R4/9/9/4G4/K8 b - 1", "5e5c", 0,
       58 * 3 + 4 * (GOLD - PPAWN) + 0 + 0, "D-HI-KI=p10"},
      {"a rook dropped in the zone is promotable only through the end square", "4k4/9/9/9/9/9/9/9/K8 b R 1", "R*1c", 0,
       57, "D-HI-..=-00"},
      {"a rook moved into the zone is promotable; its origin attacked the end", "4k4/9/9/9/8R/9/9/9/K8 b - 1", "1e1c",
       0, 58 * 3 + 56, "D-HI-..=p10"},
      {"a lance has no block here", "4k4/9/9/9/9/9/9/9/K3L4 b - 1", "5i5g", 0, -1},
      {"a gold has no block", "4k4/9/9/9/9/9/9/9/K3G4 b - 1", "5i5h", 0, -1},
  };
  // PatternLongGroup2 uses blocks of 29 with 28 as the edge. So 55 is the block at 29 for the
  // promoting rook plus 2*(ROOK - PPAWN) = 26 for the rook at its origin.
  const std::vector<IndexRow> patLong22 = {
      {"the first piece behind is the rook itself", "4k4/9/9/9/9/9/9/9/K3R4 b - 1", "5i5g", 0, 26, "D-HI--HI="},
      {"promoting, it is still described as a rook", "4k4/9/9/9/4R4/9/9/9/K8 b - 1", "5e5c+", 0, 55, "D-RY--HI="},
      {"a lance gives -1", "4k4/9/9/9/9/9/9/9/K3L4 b - 1", "5i5g", 0, -1},
  };
  const std::vector<IndexRow> patLong0 = {
      {"a lance looks forward to the opponent king", "4k4/9/9/9/9/9/9/9/K3L4 b - 1", "5i5g", 0,
       2092 + 58 * 3 + 4 * (KING - PPAWN) + 0 + 1, "U-KY-OU!p10"},
      {"the edge right above the destination", "3k5/9/9/9/9/9/9/9/K7R b - 1", "1i1a", 0, 522, "U-HI-XX=p00"},
  };
  // Block groups have no edge slot: 522 per moved type and 58 per class. The gold row is a silver
  // drop in class 1 (0 for the mover, 1 for the opponent), with the mover's gold behind at 4*(GOLD
  // - PPAWN).
  const std::vector<IndexRow> blockRook = {
      {"no opponent rook attacks the destination", "4k4/9/9/9/9/9/9/9/K8 b S 1", "S*5e", 0, -1},
      {"the board ends right behind the destination", "4k3r/g8/9/9/9/9/9/9/4K4 b - 1", "9b9a", 0, -1},
      {"blocking a rook in front of the mover's gold on rank 8", "4r3k/9/9/9/9/9/9/4G4/K8 b S 1", "S*5e", 0,
       522 * (SILVER - PPAWN) + 58 * 1 + 4 * (GOLD - PPAWN), "GIKI=p01"},
      {"stepping toward the rook: the moving piece is behind the block", "4r3k/9/9/9/9/4S4/9/9/K8 b - 1", "5f5e", 0,
       522 * (SILVER - PPAWN) + 58 * 1 + 4 * (SILVER - PPAWN) + 2, "GIGI=-01"},
      {"an empty run to the edge", "4r3k/9/9/9/9/9/9/9/K8 b P 1", "P*5e", 0, 522 * (PAWN - PPAWN) + 58 * 1 + 56,
       "FU..=p01"},
  };
  // With a promoted lance on 6d beside the plain lance on 5d the row gives -1, while the plain
  // lance alone gives an index.
  const std::vector<IndexRow> blockLance = {
      {"the lower-numbered of two lances is promoted", "4k4/9/9/3+ll4/9/9/9/9/K8 b G 1", "G*5e", 0, -1},
      {"an unpromoted lance alone", "4k4/9/9/4l4/9/9/9/9/K8 b G 1", "G*5e", 0, 522 * (GOLD - PPAWN) + 58 * 1 + 56,
       "KI..=p01"},
  };
  for (const IndexRow& row : patLong2) zuk::test::expectIndexForBothPlayers(PatternLongGroup(2), row);
  for (const IndexRow& row : patLong22) zuk::test::expectIndexForBothPlayers(PatternLongGroup2(2), row);
  for (const IndexRow& row : patLong0) zuk::test::expectIndexForBothPlayers(PatternLongGroup(0), row);
  // The lance rows' -1 must also hold for direction indices 1 to 3 in both long groups.
  for (int index = 1; index < 4; ++index) {
    zuk::test::expectIndexForBothPlayers(PatternLongGroup(index), patLong2[4]);
    zuk::test::expectIndexForBothPlayers(PatternLongGroup2(index), patLong22[2]);
  }
  for (const IndexRow& row : blockRook) zuk::test::expectIndexForBothPlayers(PatternBlockGroup(ROOK), row);
  for (const IndexRow& row : blockLance) zuk::test::expectIndexForBothPlayers(PatternBlockGroup(LANCE), row);
}

TEST(LongPatternFeatures, NamesAndLayout) {
  const PatternLongGroup long0(0), long2(2);
  const PatternLongGroup2 long20(0);
  const PatternBlockGroup blockKA(BISHOP);
  EXPECT_EQ(long0.name(), "PatLong0");
  EXPECT_EQ(long2.name(), "PatLong2");
  EXPECT_EQ(long20.name(), "PatLong20");
  EXPECT_EQ(blockKA.name(), "PatternBlockKA");
  EXPECT_EQ(long0[58 * 4 + 4 * (GOLD - PPAWN) + 1].name(), "U-HI-KI!p11");
  EXPECT_EQ(long0[1046 + 57].name(), "UL-KA-..=-00");
  EXPECT_EQ(long0[2614].name(), "U-KY-XX=p00");
  EXPECT_EQ(long20[87 + 28].name(), "UL-UM--XX=");
  EXPECT_EQ(blockKA[522 * (SILVER - PPAWN) + 58 * 4 + 4 * (GOLD - PPAWN)].name(), "GIKI=p11");
  EXPECT_EQ(blockKA[522 * (PAWN - PPAWN) + 58 * 2 + 57].name(), "FU..=-02");
  // Stepping by 523 from 522 hits the last slot of each of the first four blocks; all of those
  // names start with D, and the block at 1046 is the first named DR.
  for (const int k : {0, 1, 2, 3}) EXPECT_EQ(long2[523 * k + 522].name().substr(0, 1), "D") << k;
  EXPECT_EQ(long2[1046].name().substr(0, 3), "DR-");
}

}  // namespace
}  // namespace zuk::rating

/*
 * Checks ImmediateCheckmateTable's drop-mate directions, uncovered-neighbour masks and drop-mate
 * ptype masks, first against worked values and then against BoardReference, which walks piece
 * moves around a WHITE king on 5-5. Direction and escape masks use bit k for neighbour k, and a
 * ptype mask sets bit t - 8 for each ptype t from KING to ROOK. dropCheckmatePtypes takes one
 * 16-bit index, with candidate squares in the low byte and escapes in the high byte. Its result
 * must equal the OR of the per-ptype direction tests over that index.
 */
#include "core/immediate_checkmate_table.h"

#include "core/ptype_table.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zuk {
namespace {

// Sets bit d for each listed direction, so an empty list gives 0.
unsigned bits(std::initializer_list<Direction> directions) {
  unsigned out = 0;
  for (Direction d : directions) out |= 1u << d;
  return out;
}

TEST(ImmediateCheckmateTableTest, DropMateDirectionsOfWorkedExamples) {
  struct Case {
    unsigned escapes;
    Ptype ptype;
    unsigned directions;
  };
  const Case cases[] = {
      {0, ROOK, bits({U, L, R, D})},
      {0, GOLD, bits({UL, U, UR, L, R, D})},
      {bits({U}), ROOK, bits({D})},  // from the far side the rook covers U through the king
      {bits({U}), GOLD, bits({UL, UR})},
      {0, KNIGHT, 0},
      {0, PAWN, 0},
      {0, KING, 0},
  };
  // Each row's expected mask holds the neighbours from which a drop gives check and covers every
  // escape; the knight, pawn and king rows expect none.
  for (const Case& c : cases)
    EXPECT_EQ(ImmediateCheckmateTable::dropCheckmateDirections(c.escapes, c.ptype), c.directions)
        << c.escapes << " " << c.ptype;
}

TEST(ImmediateCheckmateTableTest, UncoveredNeighboursOfWorkedExamples) {
  // Entry k is the mask for a gold on neighbour k. For example, 244 sets bits 2, 4, 5, 6 and 7, so
  // from neighbour 0 the gold covers only neighbours 1 and 3. The 511 entries are NO_CHECK, the
  // same value the knight gets from every neighbour, since a knight next to the king never checks
  // it.
  const unsigned gold[8] = {244, 224, 233, 150, 43, 511, 31, 511};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(ImmediateCheckmateTable::uncoveredNeighbours(GOLD, static_cast<Direction>(k)), gold[k]) << k;
    EXPECT_EQ(ImmediateCheckmateTable::uncoveredNeighbours(KNIGHT, static_cast<Direction>(k)), 511) << k;
    EXPECT_EQ(ImmediateCheckmateTable::uncoveredAlignedNeighbours(KNIGHT, static_cast<Direction>(k)), 0) << k;
  }
  // 184 sets bits 3, 4, 5 and 7: those neighbours stay open with a rook on U.
  EXPECT_EQ(ImmediateCheckmateTable::uncoveredNeighbours(ROOK, U), 184);
}

TEST(ImmediateCheckmateTableTest, DropMatePtypesOfWorkedExamples) {
  const unsigned goldToRook =
      bits({}) | 1u << (GOLD - 8) | 1u << (LANCE - 8) | 1u << (SILVER - 8) | 1u << (BISHOP - 8) | 1u << (ROOK - 8);
  // With all eight candidates and no escapes, every ptype that checks from some neighbour
  // qualifies; knight, pawn and king do not.
  EXPECT_EQ(ImmediateCheckmateTable::dropCheckmatePtypes(0x00ff), goldToRook);
  // Index 0x0102 has candidate neighbour 1 and escape neighbour 0, and only gold and rook check
  // from neighbour 1 while covering neighbour 0.
  EXPECT_EQ(ImmediateCheckmateTable::dropCheckmatePtypes(0x0102), 1u << (GOLD - 8) | 1u << (ROOK - 8));
  EXPECT_TRUE(ImmediateCheckmateTable::isDropCheckmatePtype(0x0102, ROOK));
  EXPECT_FALSE(ImmediateCheckmateTable::isDropCheckmatePtype(0x0102, SILVER));
  // No candidates leaves nothing to drop on. When every neighbour is an escape, no direction
  // survives either, because directions never overlap escapes.
  for (unsigned escapes = 0; escapes < 256; ++escapes) {
    EXPECT_EQ(ImmediateCheckmateTable::dropCheckmatePtypes(escapes << 8), 0) << "no candidate square";
    EXPECT_EQ(ImmediateCheckmateTable::dropCheckmatePtypes(0xff00 | escapes), 0) << "every neighbour an escape";
  }
}

TEST(ImmediateCheckmateTableTest, DropMatePtypesIsTheOrOfTheDirectionTests) {
  // Runs over all 65536 indices; ASSERT stops at the first mismatch, so a broken table reports one
  // index rather than thousands.
  for (unsigned index = 0; index < 65536; ++index) {
    const unsigned candidates = index & 0xff, escapes = index >> 8;
    unsigned expected = 0;
    for (int t = KING; t <= ROOK; ++t)
      if (ImmediateCheckmateTable::dropCheckmateDirections(escapes, static_cast<Ptype>(t)) & candidates)
        expected |= 1u << (t - 8);
    ASSERT_EQ(ImmediateCheckmateTable::dropCheckmatePtypes(index), expected) << index;
  }
}

// A reference on a board: a WHITE king on 5-5 and a BLACK piece on one of its neighbours,
// walking the piece's moves square by square (the king's own square does not stop a line).
// Neighbour k of the WHITE king is the king's square minus BLACK's step k.
struct BoardReference {
  static constexpr int KING_X = 5, KING_Y = 5;
  static constexpr int STEP[8][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};

  // Neighbour k lies opposite BLACK's step k, so a BLACK piece there that moves by STEP[k] lands
  // on 5-5.
  static void neighbour(int k, int& x, int& y) {
    x = KING_X - STEP[k][0];
    y = KING_Y - STEP[k][1];
  }
  static bool reaches(Ptype t, int fromX, int fromY, int toX, int toY) {
    // The eight king steps, then the two knight jumps, all in BLACK's sense.
    const int moves[10][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}, {1, -2}, {-1, -2}};
    // Directions 0-9 are single steps along moves[d], and 10-17 are lines along moves[d - 10]
    // walked up to eight squares. Nothing blocks a line, so a rook's line runs on through the
    // king's own square.
    for (int d = 0; d < 18; ++d) {
      if (!PtypeTable::hasMove(t, static_cast<Direction>(d))) continue;
      const int* m = moves[d < 10 ? d : d - 10];
      const int range = d < 10 ? 1 : 8;
      for (int n = 1; n <= range; ++n)
        if (fromX + n * m[0] == toX && fromY + n * m[1] == toY) return true;
    }
    return false;
  }
  static bool checks(Ptype t, int k) {
    int x, y;
    neighbour(k, x, y);
    return reaches(t, x, y, KING_X, KING_Y);
  }
  static bool covers(Ptype t, int k, int n) {
    int x, y, nx, ny;
    neighbour(k, x, y);
    neighbour(n, nx, ny);
    return reaches(t, x, y, nx, ny);
  }
};

TEST(ImmediateCheckmateTableTest, UncoveredNeighboursAgreeWithABoardWalk) {
  for (int t = PPAWN; t <= ROOK; ++t) {
    const Ptype ptype = static_cast<Ptype>(t);
    for (int k = 0; k < 8; ++k) {
      const Direction direction = static_cast<Direction>(k);
      const unsigned uncovered = ImmediateCheckmateTable::uncoveredNeighbours(ptype, direction);
      SCOPED_TRACE(::testing::Message() << ptype << " on " << direction);
      // A ptype that cannot reach the king from neighbour k must report NO_CHECK and no aligned
      // neighbours.
      if (!BoardReference::checks(ptype, k)) {
        EXPECT_EQ(uncovered, ImmediateCheckmateTable::NO_CHECK);
        EXPECT_EQ(ImmediateCheckmateTable::uncoveredAlignedNeighbours(ptype, direction), 0);
        continue;
      }
      // The checking piece's own square never counts as uncovered.
      EXPECT_EQ(uncovered >> k & 1, 0u);
      for (int n = 0; n < 8; ++n) {
        if (n == k) continue;
        const bool open = !BoardReference::covers(ptype, k, n);
        EXPECT_EQ((uncovered >> n & 1) != 0, open) << "neighbour " << n;
        // Aligned neighbours are compared only for ptypes from KING up.
        if (t < KING) continue;
        int kx, ky, nx, ny;
        BoardReference::neighbour(k, kx, ky);
        BoardReference::neighbour(n, nx, ny);
        // A neighbour is aligned when it shares a file, rank or diagonal with the piece. Neighbour
        // 7 - k is left out because STEP[7 - k] is -STEP[k], which puts it on the far side of the
        // king.
        const bool aligned = kx == nx || ky == ny || std::abs(kx - nx) == std::abs(ky - ny);
        const bool expected = open && aligned && n != 7 - k;
        EXPECT_EQ((ImmediateCheckmateTable::uncoveredAlignedNeighbours(ptype, direction) >> n & 1) != 0, expected)
            << "aligned neighbour " << n;
      }
    }
  }
  for (int k = 0; k < 8; ++k) {
    // Empty and edge cells give 0, not NO_CHECK.
    EXPECT_EQ(ImmediateCheckmateTable::uncoveredNeighbours(PTYPE_EMPTY, static_cast<Direction>(k)), 0);
    EXPECT_EQ(ImmediateCheckmateTable::uncoveredNeighbours(PTYPE_EDGE, static_cast<Direction>(k)), 0);
  }
}

TEST(ImmediateCheckmateTableTest, DropMateDirectionsAgreeWithABoardWalk) {
  for (unsigned escapes = 0; escapes < 256; ++escapes)
    for (int t = KING; t <= ROOK; ++t) {
      const Ptype ptype = static_cast<Ptype>(t);
      unsigned expected = 0;
      // King and pawn drops get no direction at all. For the other ptypes, a direction qualifies
      // when it is not itself an escape, gives check, and covers every escape.
      if (ptype != KING && ptype != PAWN)
        for (int k = 0; k < 8; ++k) {
          if ((escapes >> k & 1) || !BoardReference::checks(ptype, k)) continue;
          bool all = true;
          for (int n = 0; n < 8; ++n)
            if ((escapes >> n & 1) && !BoardReference::covers(ptype, k, n)) all = false;
          if (all) expected |= 1u << k;
        }
      const unsigned directions = ImmediateCheckmateTable::dropCheckmateDirections(escapes, ptype);
      ASSERT_EQ(directions, expected) << escapes << " " << ptype;
      // A drop square can never also be an escape.
      ASSERT_EQ(directions & escapes, 0u);
    }
}

}  // namespace
}  // namespace zuk

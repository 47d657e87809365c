/*
 * Checks the two king-relative tables, attack and defence. Each maps a king square, the king's
 * owner, a square (or the hand, passed as Position::STAND()) and a piece type to a value. One test
 * pins chosen entries to fixed numbers. The other walks every king square, owner, square index and
 * type, checking that entries are even, that they are zero outside the live range, that the two
 * players' entries are symmetric under rotation, and that each row has the right sign. Both tests
 * read through lookUp, so a case names its table by the Which tag alone.
 */
#include "eval/king_relative_tables.h"

#include <gtest/gtest.h>

namespace zuk::eval {
namespace {

// Tag that picks the table inside lookUp, so one case list can mix attack and defence entries.
enum Which { ATTACK, DEFENSE };

// Forwards its arguments unchanged to the static value() of the chosen table.
int lookUp(Which which, Position king, Player owner, Position square, Ptype t) {
  return which == ATTACK ? KingRelativeAttackTable::value(king, owner, square, t)
                         : KingRelativeDefenseTable::value(king, owner, square, t);
}

// One expected table entry; a square of (0,0) stands for a piece in hand and is turned into
// Position::STAND() before the lookup.
struct ValueCase {
  Which table;
  int kx, ky;
  Player kingOwner;
  int x, y;  // 0, 0: in hand
  Ptype ptype;
  int value;
};

// A piece's value depends on table, square and type together. With WHITE's king on (5,1), a BLACK
// gold scores 1088 on (5,2), 1360 on (5,3) and 844 in hand. The rows for BLACK's king on (5,9)
// hold the same numbers negated (-1088, -844), as the rotation property below requires.
TEST(KingRelativeTablesTest, WorkedValues) {
  const ValueCase cases[] = {
      // Attack table, WHITE king on (5,1): BLACK's pieces.
      {ATTACK, 5, 1, WHITE, 5, 2, GOLD, 1088},
      {ATTACK, 5, 1, WHITE, 5, 3, GOLD, 1360},
      {ATTACK, 5, 1, WHITE, 5, 1, GOLD, 544},
      {ATTACK, 5, 1, WHITE, 8, 1, GOLD, 0},
      {ATTACK, 5, 1, WHITE, 1, 5, GOLD, 498},
      {ATTACK, 5, 1, WHITE, 0, 0, GOLD, 844},
      {ATTACK, 5, 1, WHITE, 5, 3, PAWN, 280},
      {ATTACK, 5, 1, WHITE, 5, 4, PAWN, 184},
      {ATTACK, 5, 1, WHITE, 5, 6, PAWN, 78},
      {ATTACK, 5, 1, WHITE, 5, 2, LANCE, 180},
      {ATTACK, 5, 1, WHITE, 5, 2, PAWN, 180},
      {ATTACK, 5, 1, WHITE, 9, 9, LANCE, 0},
      {ATTACK, 5, 1, WHITE, 4, 3, KNIGHT, 880},
      {ATTACK, 5, 1, WHITE, 5, 1, ROOK, 1686},
      {ATTACK, 5, 1, WHITE, 1, 2, ROOK, 1216},
      {ATTACK, 5, 1, WHITE, 5, 5, ROOK, 912},
      {ATTACK, 5, 1, WHITE, 6, 2, BISHOP, 1408},
      {ATTACK, 5, 1, WHITE, 9, 5, BISHOP, 1024},
      {ATTACK, 5, 1, WHITE, 5, 5, BISHOP, 768},
      {ATTACK, 5, 1, WHITE, 3, 7, KING, 12800},
      {ATTACK, 5, 1, WHITE, 0, 0, KING, 12800},
      // Attack table, BLACK king on (5,9): WHITE's pieces.
      {ATTACK, 5, 9, BLACK, 5, 8, GOLD, -1088},
      {ATTACK, 5, 9, BLACK, 0, 0, GOLD, -844},
      // Attack table, corner and edge kings.
      {ATTACK, 1, 1, WHITE, 2, 2, GOLD, 1386},
      {ATTACK, 1, 1, WHITE, 3, 2, GOLD, 1260},
      {ATTACK, 1, 1, WHITE, 3, 2, SILVER, 1154},
      {ATTACK, 1, 1, WHITE, 0, 0, BISHOP, 1094},
      {ATTACK, 1, 1, WHITE, 3, 3, BISHOP, 1436},
      {ATTACK, 1, 3, WHITE, 2, 3, SILVER, 1062},
      {ATTACK, 1, 3, WHITE, 2, 4, SILVER, 1210},
      {ATTACK, 1, 3, WHITE, 2, 5, SILVER, 1172},
      // Defence table, BLACK king on (8,8).
      {DEFENSE, 8, 8, BLACK, 8, 7, GOLD, 1116},
      {DEFENSE, 8, 8, BLACK, 7, 7, GOLD, 916},
      {DEFENSE, 8, 8, BLACK, 9, 7, GOLD, 640},
      {DEFENSE, 8, 8, BLACK, 7, 8, GOLD, 728},
      {DEFENSE, 8, 8, BLACK, 8, 7, PAWN, 516},
      {DEFENSE, 8, 8, BLACK, 8, 6, PAWN, 118},
      {DEFENSE, 8, 8, BLACK, 8, 9, LANCE, 426},
      {DEFENSE, 8, 8, BLACK, 8, 9, KNIGHT, 486},
      {DEFENSE, 8, 8, BLACK, 7, 9, KNIGHT, 426},
      {DEFENSE, 8, 8, BLACK, 7, 7, PBISHOP, 1572},
      {DEFENSE, 8, 8, BLACK, 5, 5, ROOK, 912},
      {DEFENSE, 8, 8, BLACK, 3, 8, ROOK, 962},
      {DEFENSE, 8, 8, BLACK, 5, 5, PROOK, 1248},
      {DEFENSE, 8, 8, BLACK, 2, 2, BISHOP, 768},
      // Defence table, other kings.
      {DEFENSE, 1, 9, BLACK, 1, 8, GOLD, 1316},
      {DEFENSE, 1, 9, BLACK, 2, 8, GOLD, 1316},
      {DEFENSE, 2, 8, BLACK, 2, 7, GOLD, 1116},
      {DEFENSE, 2, 8, BLACK, 3, 7, GOLD, 916},
      {DEFENSE, 2, 8, BLACK, 1, 7, GOLD, 640},
      {DEFENSE, 5, 5, BLACK, 5, 5, KING, 13250},
      {DEFENSE, 5, 5, BLACK, 5, 6, KING, 0},
      {DEFENSE, 5, 1, BLACK, 5, 1, KING, 14400},
      {DEFENSE, 5, 9, BLACK, 5, 9, KING, 12800},
      {DEFENSE, 5, 1, WHITE, 5, 2, GOLD, -1116},
      {DEFENSE, 5, 5, BLACK, 0, 0, GOLD, 768},
      {DEFENSE, 5, 5, BLACK, 0, 0, LANCE, 434},
      {DEFENSE, 1, 1, BLACK, 0, 0, BISHOP, 1094},
      {DEFENSE, 9, 9, WHITE, 0, 0, BISHOP, -1094},
  };
  for (const ValueCase& c : cases) {
    // Hand pieces are looked up at STAND, so they keep values of their own apart from any board
    // square.
    const Position square = c.x == 0 ? Position::STAND() : Position(c.x, c.y);
    EXPECT_EQ(lookUp(c.table, Position(c.kx, c.ky), c.kingOwner, square, c.ptype), c.value)
        << (c.table == ATTACK ? "attack" : "defense") << " king (" << c.kx << "," << c.ky << ") " << c.kingOwner << " "
        << c.ptype << " (" << c.x << "," << c.y << ")";
  }
  // A king on (5,3) or (5,4) values a rook the same on every square.
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      // For kings on (5,3) and (5,4) the rook's defence value ignores its square: 1022 and 1012 on
      // all 81 squares.
      EXPECT_EQ(lookUp(DEFENSE, Position(5, 3), BLACK, Position(x, y), ROOK), 1022);
      EXPECT_EQ(lookUp(DEFENSE, Position(5, 4), BLACK, Position(x, y), ROOK), 1012);
    }
}

// Over every king square, owner, square index and type: entries even; zero for types 0 and 1,
// for non-board squares and for king squares off the board; each half the negated rotation of
// the other; the sign says whose pieces a row holds.
TEST(KingRelativeTablesTest, PropertiesOfEveryEntry) {
  // Both tables get the same checks; the trace line tells which one failed.
  for (const Which which : {ATTACK, DEFENSE}) {
    SCOPED_TRACE(which == ATTACK ? "attack" : "defense");
    // Caps reports at ten. The king loop stops once ten are reached, so a broken table gives a
    // short log rather than one failure per entry.
    int failures = 0;
    for (int k = 0; k < Position::SIZE && failures < 10; ++k) {
      const Position king = Position::makeDirect(k);
      for (const Player owner : {BLACK, WHITE}) {
        // The attack rows hold the opponent's pieces, the defence rows the owner's.
        const Player pieces = which == ATTACK ? alt(owner) : owner;
        for (int s = 0; s < Position::SIZE; ++s) {
          const Position square = Position::makeDirect(s);
          for (int t = 0; t < PTYPE_SIZE; ++t) {
            const Ptype ptype = static_cast<Ptype>(t);
            const int v = lookUp(which, king, owner, square, ptype);
            // An entry may be nonzero only for an on-board king, a board square or index 0, and a
            // type from PPAWN up.
            const bool live = king.isOnBoard() && (s == 0 || square.isOnBoard()) && t >= PPAWN;
            // Evenness is required of every entry, live or not.
            bool ok = v % 2 == 0 && (live || v == 0);
            if (live) {
              // Index 0 is compared unrotated. Every other square is turned 180 degrees together
              // with the king, and the owner swaps. For example, attack for WHITE's king (5,1)
              // with a gold on (5,2) gives 1088, against -1088 for BLACK's king (5,9) with a gold
              // on (5,8).
              const Position rotated = s == 0 ? square : square.rotate180();
              ok = ok && v == -lookUp(which, king.rotate180(), alt(owner), rotated, ptype);
              // BLACK's pieces score zero or more, WHITE's zero or less.
              ok = ok && (pieces == BLACK ? v >= 0 : v <= 0);
            }
            // Every bad entry bumps the count; only the first ten are reported.
            if (!ok && ++failures <= 10)
              ADD_FAILURE() << "king " << king << " " << owner << " square " << s << " " << ptype << ": " << v;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace zuk::eval

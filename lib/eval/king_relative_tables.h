#ifndef ZUK_EVAL_KING_RELATIVE_TABLES_H
#define ZUK_EVAL_KING_RELATIVE_TABLES_H

#include "core/global_tables.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"

namespace zuk::eval {

// What a piece is worth by where it stands relative to a king: as an attacker of the opponent's
// king (KingRelativeAttackTable) and as a defender of its own (KingRelativeDefenseTable). The
// values start from the material values and follow hand-tuned distance weights by rank and file
// difference, with corrections for edge files, corner kings and squares where a piece does
// little. They are built once at start-up for one owner and derived for the other by turning the
// board round and negating, so the two halves cannot disagree; every entry is even.
//
// Rows are indexed [2 x king square + owner index of the king][piece square, 0 in hand][Ptype]:
// the attack table's rows of a king hold the pieces of the king's opponent, the defence table's
// rows the pieces of the king's owner, BLACK's positive and WHITE's negative. 8 MiB each of
// zero-initialised static storage, so a look-up is one index computation and one load.
class KingRelativeAttackTable {
 public:
  static int value(Position king, Player kingOwner, Position square, Ptype t) {
    return table_[2 * king.index() + playerToIndex(kingOwner)][square.index()][t];
  }
  static int valueByRow(int row, Position square, Ptype t) { return table_[row][square.index()][t]; }

 private:
  friend void ::zuk::setUpGlobalTables();
  static void init();
  static void fillDirectHalf();
  static void correctDirectHalf();

  static int table_[2 * Position::SIZE][Position::SIZE][PTYPE_SIZE];
};

class KingRelativeDefenseTable {
 public:
  static int value(Position king, Player kingOwner, Position square, Ptype t) {
    return table_[2 * king.index() + playerToIndex(kingOwner)][square.index()][t];
  }
  static int valueByRow(int row, Position square, Ptype t) { return table_[row][square.index()][t]; }

 private:
  friend void ::zuk::setUpGlobalTables();
  static void init();
  static void fillDirectHalf();
  static void correctDirectHalf();

  static int table_[2 * Position::SIZE][Position::SIZE][PTYPE_SIZE];
};

}  // namespace zuk::eval

#endif

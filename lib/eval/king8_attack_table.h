#ifndef ZUK_EVAL_KING8_ATTACK_TABLE_H
#define ZUK_EVAL_KING8_ATTACK_TABLE_H

#include "core/global_tables.h"
#include "core/offset32.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"

#include <cstdint>

namespace zuk {

// For every kind of piece with owner and every position of a king relative to it: whether one
// step of the piece (a sliding move's first step included) lands in the king's 3x3 block, and,
// for sliding kinds, where one of its lines first enters that block. Users test the flag and,
// when it is clear but a line offset is given, check on the board that the line up to that
// square is open: a cheap filter for "can this piece reach the king's neighbourhood".
class King8AttackTable {
 public:
  struct Entry {
    std::uint8_t attacksNeighbourhood;  // 0 or 1
    std::int32_t lineOffset;            // from the piece to the entry square; 0 when none
  };

  // relative: the king's square minus the piece's square.
  static const Entry& entry(PtypeO v, Offset32 relative) { return entries_[ptypeOIndex(v)][relative.index()]; }
  static const Entry& entry(PtypeO v, Position king, Position piece) { return entry(v, Offset32(king, piece)); }

 private:
  friend void setUpGlobalTables();
  static void init();
  static void fill(Player p);

  static Entry entries_[PTYPEO_SIZE][Offset32::SIZE];
};

}  // namespace zuk

#endif

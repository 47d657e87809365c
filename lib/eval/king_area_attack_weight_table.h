#ifndef ZUK_EVAL_KING_AREA_ATTACK_WEIGHT_TABLE_H
#define ZUK_EVAL_KING_AREA_ATTACK_WEIGHT_TABLE_H

#include "core/global_tables.h"
#include "core/offset32.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::eval {

// One line seen from a piece: the unit step and the range of step counts [first, last] that
// land in a window around a king. offset 0 marks an unused entry.
struct LineRange {
  std::int32_t offset;
  std::uint16_t first;
  std::uint16_t last;
};

// "(offset(-1),1,3)"
std::ostream& printLineRange(std::ostream& os, const LineRange& range);

// The weights with which the king-safety measures multiply attack counts: one per kind of piece
// in hand and one per square of the five-files-by-three-ranks area around a king. A square's
// weight is 16 minus its file distance from the king, so attacks straight at the king count
// most and the rank plays no part. Everything is computed once at start-up into static storage,
// so a reader pays one index computation and one load.
//
// The short-attack count and the two line-range arrays describe how a piece reaches the same
// window; they are kept with the weights they were designed beside, although no measure reads
// them today.
class KingAreaAttackWeightTable {
 public:
  static constexpr int AREA_SIZE = 15;

  // By Ptype; a promoted type weighs as its basic type, KING and the special types 0.
  static int handWeight(Ptype t) { return handWeight_[t]; }
  // [owner index of the attacker][attacked king's square][area index k].
  static int areaWeight(Player attacker, Position king, int k) {
    return areaWeight_[playerToIndex(attacker)][king.index()][k];
  }
  // [owner index of the defender][its own king's square][k]; the same numbers as areaWeight.
  static int evalAreaWeight(Player defender, Position king, int k) {
    return evalAreaWeight_[playerToIndex(defender)][king.index()][k];
  }
  static const int* areaWeights(Player attacker, Position king) {
    return areaWeight_[playerToIndex(attacker)][king.index()];
  }
  static const int* evalAreaWeights(Player defender, Position king) {
    return evalAreaWeight_[playerToIndex(defender)][king.index()];
  }

  // relative: the king's square minus the piece's square.
  static int shortAttack(PtypeO v, Offset32 relative) { return shortAttack_[ptypeOIndex(v)][relative.index()]; }
  static const LineRange& lineRange(PtypeO v, Offset32 relative, int slot) {
    return lineRange_[ptypeOIndex(v)][relative.index()][slot];
  }
  // d: UL..DR in BLACK's frame.
  static const LineRange& kingLineRange(int d, Offset32 relative) { return kingLineRange_[d][relative.index()]; }

 private:
  friend void ::zuk::setUpGlobalTables();
  static void init();
  static void fillShortAttacks();
  static void fillLineRanges();
  static void fillAreaWeights();

  static int handWeight_[PTYPE_SIZE];
  static int shortAttack_[PTYPEO_SIZE][Offset32::SIZE];
  static LineRange lineRange_[PTYPEO_SIZE][Offset32::SIZE][4];
  static LineRange kingLineRange_[8][Offset32::SIZE];
  static int areaWeight_[PLAYER_SIZE][Position::SIZE][AREA_SIZE];
  static int evalAreaWeight_[PLAYER_SIZE][Position::SIZE][AREA_SIZE];
};

// The squares of a king's area as offsets from the area's centre, in area-index order: file by
// file from the lowest file, ranks ascending within a file.
inline constexpr int KING_AREA_OFFSETS[KingAreaAttackWeightTable::AREA_SIZE] = {-33, -32, -31, -17, -16, -15, -1, 0,
                                                                                1,   15,  16,  17,  31,  32,  33};

}  // namespace zuk::eval

#endif

#ifndef ZUK_CORE_IMMEDIATE_CHECKMATE_TABLE_H
#define ZUK_CORE_IMMEDIATE_CHECKMATE_TABLE_H

#include "core/direction.h"
#include "core/global_tables.h"
#include "core/ptype.h"

#include <cstdint>

namespace zuk {

// Which pieces, dropped or standing next to a king, give check and cover every square the
// king could escape to, as far as the eight neighbours go. The mate-in-one test reads one byte
// of dropCheckmatePtypes, indexed by the low 16 bits of the defender's King8Info, to learn which
// kinds in hand may mate by a drop, instead of trying every drop.
//
// Directions are the short directions UL..DR as the DEFENDING king's owner sees them (the frame
// of King8Info): neighbour d is the king's square plus that player's step d. A piece of basic
// type t on neighbour k gives check when it moves (short or long) in direction k as its owner
// sees it, and covers neighbour n when it reaches n on an empty board; a line through the
// king's own square counts, since a king stepping back along its checker's line stays in check.
class ImmediateCheckmateTable {
 public:
  // The neighbours k outside escapes on which a piece of type t gives check and covers every
  // escape square. Non-zero only for GOLD, LANCE, SILVER, BISHOP and ROOK.
  static std::uint8_t dropCheckmateDirections(unsigned escapes, Ptype t) {
    return dropCheckmateDirections_[escapes][t];
  }
  // index: low byte the candidate drop neighbours, high byte the escape squares; bit t - 8 is
  // set for each basic type t that mates from some candidate outside the escapes.
  static std::uint8_t dropCheckmatePtypes(unsigned index) { return dropCheckmatePtypes_[index]; }
  static bool isDropCheckmatePtype(unsigned index, Ptype t) { return (dropCheckmatePtypes_[index] >> (t - 8)) & 1; }
  // For basic t checking from k: the uncovered neighbours on one line with k, other than the
  // one opposite k across the king.
  static std::uint8_t uncoveredAlignedNeighbours(Ptype t, Direction k) { return uncoveredAlignedNeighbours_[t][k]; }
  // For t checking from k: the neighbours n != k it does not cover; 511 when t cannot check
  // from k at all. Zero for the empty and edge types.
  static std::uint16_t uncoveredNeighbours(Ptype t, Direction k) { return uncoveredNeighbours_[t][k]; }

  // The value of uncoveredNeighbours for a type that cannot give check from a neighbour.
  static constexpr std::uint16_t NO_CHECK = 511;

 private:
  friend void setUpGlobalTables();
  static void init();

  static std::uint8_t dropCheckmateDirections_[256][PTYPE_SIZE];
  static std::uint8_t dropCheckmatePtypes_[65536];
  static std::uint8_t uncoveredAlignedNeighbours_[PTYPE_SIZE][SHORT8_DIRECTION_SIZE];
  static std::uint16_t uncoveredNeighbours_[PTYPE_SIZE][SHORT8_DIRECTION_SIZE];
};

}  // namespace zuk

#endif

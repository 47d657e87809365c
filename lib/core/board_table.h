#ifndef ZUK_CORE_BOARD_TABLE_H
#define ZUK_CORE_BOARD_TABLE_H

#include "core/direction.h"
#include "core/global_tables.h"
#include "core/offset32.h"
#include "core/player.h"
#include "core/position.h"
#include "core/ptype.h"

#include <cstdint>

namespace zuk {

// A one-square step (or knight jump) as file and rank differences, in BLACK's frame.
struct BoardStep {
  int dx;
  int dy;
};

// The (dx, dy) of a direction's step for BLACK; a sliding direction steps like its short form.
constexpr BoardStep blackStep(Direction d) {
  constexpr BoardStep steps[10] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0},  {-1, 0},
                                   {1, 1},  {0, 1},  {-1, 1},  {1, -2}, {-1, -2}};
  return steps[isLong(d) ? d - 10 : d];
}

// The board step of each direction as BLACK sees it; WHITE steps the other way. Kept as a
// table rather than a switch because the inner loops of the position code index it with a
// direction held in a variable.
class DirectionOffsetTable {
 public:
  static Offset offset(Direction d) { return Offset::makeDirect(offsets_[d]); }
  static Offset offset(Player p, Direction d) { return p == BLACK ? offset(d) : Offset::makeDirect(-offsets_[d]); }
  template <Player P>
  static Offset offset(Direction d) {
    return offset(P, d);
  }

 private:
  friend void setUpGlobalTables();
  static void init();
  static int offsets_[DIRECTION_SIZE];
};

// The basic type of every piece number: a piece keeps its number for the whole game, whatever
// its owner or promotion, so the number alone tells its kind.
class PieceNumberPtypeTable {
 public:
  static constexpr int SIZE = 40;
  static Ptype ptype(int number) { return static_cast<Ptype>(ptypes_[number]); }

 private:
  friend void setUpGlobalTables();
  static void init();
  static int ptypes_[SIZE];
};

// Whether two squares share a file, rank or diagonal, and if so in which direction and with
// which unit step, answered by one load from their difference.
//
// Two indexings: by Offset (dx * 16 + dy) and by Offset32 (dx * 32 + dy). The Offset index is
// cheaper to form but not unique when |dy| = 8: (dx, 8) and (dx + 1, -8) share a value, and the
// Offset columns then answer for the line pair. So Offset 8 reads as D although (1, -8) is no
// line. Code that may meet squares on ranks 1 and 9 of neighbouring files must use the
// Offset32 columns, which have no such collision.
class BoardTable {
 public:
  // shortDirection's answer for two squares that are not on a line.
  static constexpr Direction NO_DIRECTION = static_cast<Direction>(DIRECTION_SIZE);
  static constexpr int OFFSET_MIN = -136;
  static constexpr int OFFSET_SIZE = 273;

  // LONG_UL..LONG_DR from the origin toward the target, in BLACK's frame; 0 when the two
  // squares are not on a line (0 is never a long direction).
  static Direction longDirection(Offset32 o) { return static_cast<Direction>(longDirections_[o.index()]); }
  static Direction longDirection(Position from, Position to) { return longDirection(Offset32(to, from)); }
  // The same in P's frame.
  template <Player P>
  static Direction longDirection(Position from, Position to) {
    return longDirection(Offset32(to, from).blackOffset32(P));
  }

  // Unit step from the origin toward the target; zero when not on a line.
  static Offset unitStep(Offset o) { return Offset::makeDirect(unitSteps_[o.intValue() - OFFSET_MIN]); }
  static Offset unitStep(Position from, Position to) { return unitStep(to - from); }

  // UL..DR from the origin toward the target, in BLACK's frame; NO_DIRECTION when not on a line.
  static Direction shortDirection(Offset o) {
    return static_cast<Direction>(shortDirections_[o.intValue() - OFFSET_MIN]);
  }
  static Direction shortDirection(Position from, Position to) { return shortDirection(to - from); }
  template <Player P>
  static Direction shortDirection(Position from, Position to) {
    return shortDirection(P == BLACK ? to - from : from - to);
  }

  // Unit step on a line, or the jump itself for a knight jump of either player; zero otherwise.
  static Offset shortOffset(Offset32 o) { return Offset::makeDirect(shortOffsets_[o.index()]); }
  static Offset shortOffset(Position from, Position to) { return shortOffset(Offset32(to, from)); }
  // Unit step on a line only.
  static Offset shortOffsetNotKnight(Offset32 o) { return Offset::makeDirect(shortOffsetsNotKnight_[o.index()]); }
  static Offset shortOffsetNotKnight(Position from, Position to) { return shortOffsetNotKnight(Offset32(to, from)); }

 private:
  friend void setUpGlobalTables();
  static void init();

  static int longDirections_[Offset32::SIZE];
  static std::int8_t unitSteps_[OFFSET_SIZE];
  static std::uint8_t shortDirections_[OFFSET_SIZE];
  static int shortOffsets_[Offset32::SIZE];
  static int shortOffsetsNotKnight_[Offset32::SIZE];
};

}  // namespace zuk

#endif

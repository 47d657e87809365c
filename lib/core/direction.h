#ifndef ZUK_CORE_DIRECTION_H
#define ZUK_CORE_DIRECTION_H

#include "core/position.h"

#include <cstdint>
#include <iosfwd>

namespace zuk {

// Directions in BLACK's frame. The numbers are bit numbers of the direction masks of the
// piece-type table, so the order is fixed: eight one-square steps, two knight jumps, then the
// sliding form of each one-square step (primary d becomes d + 10).
enum Direction : int {
  UL = 0,
  U = 1,
  UR = 2,
  L = 3,
  R = 4,
  DL = 5,
  D = 6,
  DR = 7,
  UUL = 8,
  UUR = 9,
  LONG_UL = 10,
  LONG_U = 11,
  LONG_UR = 12,
  LONG_L = 13,
  LONG_R = 14,
  LONG_DL = 15,
  LONG_D = 16,
  LONG_DR = 17,

  DIRECTION_MIN = 0,
  SHORT_DIRECTION_MAX = UUR,
  DIRECTION_MAX = LONG_DR,
};

constexpr int DIRECTION_SIZE = 18;
constexpr int SHORT8_DIRECTION_SIZE = 8;

constexpr bool isValidDirection(int d) { return d >= DIRECTION_MIN && d <= DIRECTION_MAX; }
// The eight one-square steps.
constexpr bool isBasicDirection(Direction d) { return d <= DR; }
constexpr bool isShort(Direction d) { return d <= UUR; }
constexpr bool isLong(Direction d) { return d >= LONG_UL; }
constexpr bool isKnightDirection(Direction d) { return d == UUL || d == UUR; }
constexpr Direction shortToLong(Direction d) { return static_cast<Direction>(d + 10); }
constexpr Direction longToShort(Direction d) { return static_cast<Direction>(d - 10); }
// The opposite of a one-square step (UL/DR, U/D, UR/DL, L/R); also the absolute direction of a
// WHITE piece's primary direction d.
constexpr Direction inverse(Direction d) { return static_cast<Direction>(7 - d); }
constexpr uint32_t directionToMask(Direction d) { return 1u << d; }

// The board step of a direction for BLACK (a sliding direction steps like its short form).
// WHITE steps are the negated values.
constexpr Offset blackOffset(Direction d) {
  constexpr int steps[10] = {15, -1, -17, 16, -16, 17, 1, -15, 14, -18};
  return Offset::makeDirect(steps[isLong(d) ? d - 10 : d]);
}

const char* directionName(Direction d);
std::ostream& printDirection(std::ostream& os, Direction d);
std::ostream& operator<<(std::ostream& os, Direction d);

}  // namespace zuk

#endif

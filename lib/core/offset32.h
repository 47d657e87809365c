#ifndef ZUK_CORE_OFFSET32_H
#define ZUK_CORE_OFFSET32_H

#include "core/player.h"
#include "core/position.h"

namespace zuk {

// The difference of two squares as dx * 32 + dy (file and rank differences, target minus
// origin, each -8..8). Unlike Offset (dx * 16 + dy), this form gives every pair of squares
// its own value, so tables over a pair of squares (piece reach, lines, king-relative
// patterns) hold 529 entries per row, indexed by index() = value + 264.
class Offset32 {
 public:
  static constexpr int MIN = -264;
  static constexpr int MAX = 264;
  static constexpr int SIZE = 529;

  constexpr Offset32(int dx, int dy) : value_(dx * 32 + dy) {}
  // From two board squares: to + (to & 0xf0) - from - (from & 0xf0) doubles the file part.
  constexpr Offset32(Position to, Position from)
      : value_(to.index() + (to.index() & 0xf0) - from.index() - (from.index() & 0xf0)) {}
  static constexpr Offset32 makeDirect(int value) {
    Offset32 o(0, 0);
    o.value_ = value;
    return o;
  }

  // Whether (dx, dy) lies within the -8..8 square that the tables cover.
  static constexpr bool inRange(int dx, int dy) { return dx >= -8 && dx <= 8 && dy >= -8 && dy <= 8; }

  constexpr int intValue() const { return value_; }
  constexpr int index() const { return value_ - MIN; }
  // The same pair seen from the other side of the board.
  constexpr Offset32 operator-() const { return makeDirect(-value_); }
  constexpr Offset32 blackOffset32(Player p) const { return p == BLACK ? *this : -*this; }
  constexpr bool operator==(const Offset32&) const = default;

 private:
  int value_;
};

}  // namespace zuk

#endif

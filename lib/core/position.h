#ifndef ZUK_CORE_POSITION_H
#define ZUK_CORE_POSITION_H

#include "core/player.h"

#include <compare>
#include <iosfwd>

namespace zuk {

// The difference of two squares, dx * 16 + dy. dy = -1 is one rank towards BLACK's opponent,
// dx = +1 one file to BLACK's left. Seen from WHITE every offset is negated.
class Offset {
 public:
  constexpr Offset() : offset_(0) {}
  constexpr Offset(int dx, int dy) : offset_(dx * 16 + dy) {}
  static constexpr Offset makeDirect(int value) {
    Offset o;
    o.offset_ = value;
    return o;
  }
  static constexpr Offset zero() { return Offset(); }

  constexpr int intValue() const { return offset_; }
  constexpr bool isZero() const { return offset_ == 0; }

  // Defined for the one-square steps and the knight jumps of both players; any other value is
  // reported on the error stream and gives 0.
  int dx() const;
  // +-1 or +-2 for the one-square steps and knight jumps, 0 for every other value.
  constexpr int dy() const {
    switch (offset_) {
      case 1:
      case 17:
      case -15: return 1;
      case -1:
      case 15:
      case -17: return -1;
      case 14:
      case -18: return -2;
      case 18:
      case -14: return 2;
      default: return 0;
    }
  }

  // The same step seen from the other side of the board.
  constexpr Offset rotate180() const { return makeDirect(-offset_); }
  constexpr Offset rotate180If(Player p) const { return p == BLACK ? *this : rotate180(); }

  constexpr Offset operator-() const { return makeDirect(-offset_); }
  constexpr Offset operator+(Offset o) const { return makeDirect(offset_ + o.offset_); }
  constexpr Offset operator-(Offset o) const { return makeDirect(offset_ - o.offset_); }
  constexpr Offset operator*(int n) const { return makeDirect(offset_ * n); }
  constexpr Offset& operator+=(Offset o) {
    offset_ += o.offset_;
    return *this;
  }
  constexpr Offset& operator-=(Offset o) {
    offset_ -= o.offset_;
    return *this;
  }
  constexpr bool operator==(const Offset&) const = default;
  constexpr auto operator<=>(const Offset&) const = default;

  std::ostream& print(std::ostream& os) const;

 private:
  int offset_;
};

// "offset(-15)"
std::ostream& printOffset(std::ostream& os, Offset o);
std::ostream& operator<<(std::ostream& os, Offset o);

// One square: x * 16 + y + 1 for file x and rank y in 1..9, so the 81 squares are 18 .. 154 and
// their low nibble is 2..10. 0 stands for a piece in hand. Board arrays have 256 cells indexed by
// this value; every cell that is not one of the 81 squares is a border cell, so a walk from a
// square in any direction meets a border before it leaves the array.
class Position {
 public:
  static constexpr int SIZE = 256;

  constexpr Position() : position_(0) {}
  constexpr Position(int x, int y) : position_(x * 16 + y + 1) {}
  static constexpr Position makeDirect(int value) {
    Position p;
    p.position_ = value;
    return p;
  }
  static constexpr Position STAND() { return Position(); }
  static constexpr Position onBoardMin() { return Position(1, 1); }
  static constexpr Position onBoardMax() { return Position(9, 9); }

  constexpr int index() const { return position_; }
  constexpr unsigned uintValue() const { return static_cast<unsigned>(position_); }
  constexpr int x() const { return position_ >> 4; }
  constexpr int y() const { return (position_ & 15) - 1; }

  constexpr bool isPieceStand() const { return position_ == 0; }
  constexpr bool isOnBoard() const {
    const int low = position_ & 15;
    return position_ > 15 && position_ < 160 && low >= 2 && low <= 10;
  }
  // 0 or one of the 81 squares, without a branch: over the whole integer range the expression
  // is 0 exactly for the board squares.
  constexpr bool isValid() const {
    // Unsigned so that values near the ends of the range wrap instead of overflowing.
    const unsigned v = static_cast<unsigned>(position_);
    return v == 0 || (((v - 18u) & ~0x77u) & (((v & 0x77u) ^ 0x12u) - 0x89u)) == 0;
  }
  // Ranks 1-3 for BLACK, 7-9 for WHITE.
  constexpr bool isPromotionZone(Player p) const { return p == BLACK ? y() <= 3 : y() >= 7; }

  // (x, y) -> (10 - x, 10 - y); for board squares only (0 would become 172).
  constexpr Position rotate180() const { return makeDirect(172 - position_); }
  constexpr Position rotate180If(Player p) const { return p == BLACK ? *this : rotate180(); }

  constexpr Position operator+(Offset o) const { return makeDirect(position_ + o.intValue()); }
  constexpr Position operator-(Offset o) const { return makeDirect(position_ - o.intValue()); }
  constexpr Offset operator-(Position from) const { return Offset::makeDirect(position_ - from.position_); }
  constexpr Position& operator+=(Offset o) {
    position_ += o.intValue();
    return *this;
  }
  constexpr Position& operator-=(Offset o) {
    position_ -= o.intValue();
    return *this;
  }
  constexpr bool operator==(const Position&) const = default;
  constexpr auto operator<=>(const Position&) const = default;

  // "OFF" for 0, else "Position(" file rank ")", e.g. Position(76).
  std::ostream& print(std::ostream& os) const;

 private:
  int position_;
};

std::ostream& operator<<(std::ostream& os, Position p);

// Nine characters "0"/"1" for bits 1..9 of a pawn-file mask, file 1 first.
std::ostream& printFileBits(std::ostream& os, int bits);

}  // namespace zuk

#endif

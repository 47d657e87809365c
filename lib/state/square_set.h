#ifndef ZUK_STATE_SQUARE_SET_H
#define ZUK_STATE_SQUARE_SET_H

#include "core/position.h"

#include <cstdint>
#include <ostream>

namespace zuk {

// A set of cells as three 64-bit words. Cell s (= 16x + y + 1) has bit i = s - 4 * (s >> 4),
// that is 12x + y + 1, in word i >> 6: packing the 16-wide board rows into 12 bits keeps the
// 81 squares (indices 14..118) inside words 0 and 1, so the hot paths clear, copy and test
// only those two words. Word 2 only ever holds border cells, which no reader looks at.
struct SquareSet {
  std::uint64_t words[3];

  static constexpr int bitIndex(Position p) { return p.index() - 4 * (p.index() >> 4); }

  constexpr bool test(Position p) const {
    const int i = bitIndex(p);
    return ((words[i >> 6] >> (i & 63)) & 1) != 0;
  }
  constexpr void set(Position p) {
    const int i = bitIndex(p);
    words[i >> 6] |= std::uint64_t{1} << (i & 63);
  }
  constexpr void reset(Position p) {
    const int i = bitIndex(p);
    words[i >> 6] &= ~(std::uint64_t{1} << (i & 63));
  }
  constexpr void clear() { words[0] = words[1] = words[2] = 0; }
  // Whether any board square is in the set (word 2 holds border cells only).
  constexpr bool any() const { return (words[0] | words[1]) != 0; }
  // Whether the two sets share a board square: the test the king-area refreshes make.
  constexpr bool intersects(const SquareSet& other) const {
    return ((words[0] & other.words[0]) | (words[1] & other.words[1])) != 0;
  }

  constexpr SquareSet& operator|=(const SquareSet& other) {
    for (int i = 0; i < 3; ++i) words[i] |= other.words[i];
    return *this;
  }
  constexpr SquareSet& operator&=(const SquareSet& other) {
    for (int i = 0; i < 3; ++i) words[i] &= other.words[i];
    return *this;
  }
  friend constexpr SquareSet operator|(SquareSet a, const SquareSet& b) { return a |= b; }
  friend constexpr SquareSet operator&(SquareSet a, const SquareSet& b) { return a &= b; }
  constexpr bool operator==(const SquareSet&) const = default;

  // Nine lines, ranks 1..9; on each, files 9 down to 1 as "1" (in the set) or "0".
  void print(std::ostream& os) const {
    for (int y = 1; y <= 9; ++y) {
      for (int x = 9; x >= 1; --x) os << (test(Position(x, y)) ? '1' : '0');
      os << '\n';
    }
  }
};

}  // namespace zuk

#endif

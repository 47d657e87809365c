#ifndef ZUK_STATE_EFFECT_SET_H
#define ZUK_STATE_EFFECT_SET_H

#include "core/piece_mask.h"
#include "core/player.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::state {

// The attack word of one cell, 64 bits:
//   bits 0-39   piece n attacks the cell
//   bits 40-47  piece 32+k attacks it along one of its long lines
//   bits 48-53  number of BLACK attackers
//   bits 54-59  number of WHITE attackers
//   bits 60-63  always 0
// A piece puts in one "contribution" word (its bit, its long bit when the attack comes along a
// line, one unit of its owner's count) and takes the same word out again. Because the piece and
// long bits are clear before an addition and set before a subtraction, plain 64-bit adds and
// subtracts keep the counts exact without touching any other field: no per-field updates, no
// branches. The set derives from PieceMask so that "attackers of P" is one AND with P's
// on-board mask.
class EffectSet : public PieceMask {
 public:
  static constexpr int LONG_SHIFT = 40;
  static constexpr int BLACK_COUNT_SHIFT = 48;
  static constexpr int WHITE_COUNT_SHIFT = 54;
  static constexpr uint64_t COUNT_FIELD = 63;
  static constexpr uint64_t PIECE_BITS = (uint64_t{1} << 40) - 1;
  static constexpr uint64_t LONG_BITS = uint64_t{0xff} << LONG_SHIFT;
  static constexpr int FIRST_LONG_NUMBER = LANCE_NUMBER_RANGE.first;

  constexpr EffectSet() = default;
  explicit constexpr EffectSet(uint64_t value) : PieceMask(value) {}

  static constexpr int countShift(Player p) { return p == BLACK ? BLACK_COUNT_SHIFT : WHITE_COUNT_SHIFT; }
  // The low bit of P's count field.
  static constexpr uint64_t countUnit(Player p) { return uint64_t{1} << countShift(p); }
  // The long-line flag of a long-range piece (numbers 32-39).
  static constexpr uint64_t longBit(int number) { return uint64_t{1} << (LONG_SHIFT + number - FIRST_LONG_NUMBER); }
  // What piece `number` of `owner` adds to a cell it reaches by a step (or a knight jump).
  static constexpr uint64_t shortContribution(Player owner, int number) {
    return (uint64_t{1} << number) + countUnit(owner);
  }
  // What a long-range piece adds to every cell of one of its long lines, the end cell included.
  static constexpr uint64_t longContribution(Player owner, int number) {
    return shortContribution(owner, number) + longBit(number);
  }

  constexpr int countEffect(Player p) const { return static_cast<int>((toU64() >> countShift(p)) & COUNT_FIELD); }
  constexpr bool hasEffect(Player p) const { return countEffect(p) != 0; }
  // Whether piece 32+k reaches this cell along a long line.
  constexpr bool hasLongEffect(int number) const { return (toU64() & longBit(number)) != 0; }
  // Bits 40-47 moved down to 0-7: bit k names piece 32+k.
  constexpr uint32_t longEffectBits() const { return static_cast<uint32_t>((toU64() >> LONG_SHIFT) & 0xff); }
  // Only the attacking pieces (bits 0-39), without flags and counts.
  constexpr PieceMask attackers() const { return PieceMask(toU64() & PIECE_BITS); }

  constexpr void add(uint64_t contribution) { *this = EffectSet(toU64() + contribution); }
  constexpr void subtract(uint64_t contribution) { *this = EffectSet(toU64() - contribution); }

  constexpr bool operator==(const EffectSet&) const = default;
};

static_assert(EffectSet::shortContribution(BLACK, 3) == ((uint64_t{1} << 3) | (uint64_t{1} << 48)));
static_assert(EffectSet::longContribution(WHITE, 39) ==
              ((uint64_t{1} << 39) | (uint64_t{1} << 47) | (uint64_t{1} << 54)));

// Written as its PieceMask form (hex words and the 64 bits).
std::ostream& operator<<(std::ostream& os, const EffectSet& set);

}  // namespace zuk::state

#endif

#ifndef ZUK_CORE_PIECE_MASK_H
#define ZUK_CORE_PIECE_MASK_H

#include "core/piece_numbers.h"

#include <bit>
#include <cstdint>
#include <iosfwd>

namespace zuk {

// A set of piece numbers. It is two 32-bit words (numbers 0-31 in word 0, 32-39 in bits 0-7 of
// word 1); we keep them in one 64-bit integer with word 0 in the low half, which is the same bit
// numbering and lets set operations and counting work on the whole set at once. Some masks of the
// attack bookkeeping use the upper bits of word 1 for flags; the operations here do not mind.
class PieceMask {
 public:
  constexpr PieceMask() : mask_(0) {}
  explicit constexpr PieceMask(uint64_t value) : mask_(value) {}
  static constexpr PieceMask fromWords(uint32_t word0, uint32_t word1) {
    return PieceMask((static_cast<uint64_t>(word1) << 32) | word0);
  }

  constexpr uint64_t toU64() const { return mask_; }
  constexpr uint32_t getWord(int index) const { return static_cast<uint32_t>(mask_ >> (32 * index)); }
  constexpr void setWord(int index, uint32_t word) {
    const int shift = 32 * index;
    mask_ = (mask_ & ~(uint64_t{0xffffffffu} << shift)) | (static_cast<uint64_t>(word) << shift);
  }

  constexpr void set(int number) { mask_ |= bitOf(number); }
  constexpr void reset(int number) { mask_ &= ~bitOf(number); }
  constexpr bool test(int number) const { return (mask_ & bitOf(number)) != 0; }
  constexpr void clearAll() { mask_ = 0; }

  constexpr bool none() const { return mask_ == 0; }
  constexpr bool any() const { return mask_ != 0; }
  constexpr bool hasMultipleBit() const { return (mask_ & (mask_ - 1)) != 0; }
  constexpr int countBit() const { return std::popcount(mask_); }

  // The members of one word ANDed with bits; this is how the pieces of one kind are picked out,
  // with the word index and bits kept per type by the piece-type table.
  constexpr PieceMask selectBits(int wordIndex, uint32_t bits) const {
    return PieceMask(mask_ & (static_cast<uint64_t>(bits) << (32 * wordIndex)));
  }

  // Lowest number first: numbers 0-31, then 32 and up. Undefined on the empty set.
  constexpr int lowestNumber() const { return std::countr_zero(mask_); }
  constexpr int takeOneBit() {
    const int n = lowestNumber();
    mask_ &= mask_ - 1;
    return n;
  }
  template <class F>
  constexpr void forEach(F&& f) const {
    for (uint64_t m = mask_; m != 0; m &= m - 1) f(std::countr_zero(m));
  }

  constexpr PieceMask& operator|=(PieceMask o) {
    mask_ |= o.mask_;
    return *this;
  }
  constexpr PieceMask& operator&=(PieceMask o) {
    mask_ &= o.mask_;
    return *this;
  }
  constexpr PieceMask& operator^=(PieceMask o) {
    mask_ ^= o.mask_;
    return *this;
  }
  // Set difference.
  constexpr PieceMask& operator-=(PieceMask o) {
    mask_ &= ~o.mask_;
    return *this;
  }
  constexpr PieceMask operator|(PieceMask o) const { return PieceMask(mask_ | o.mask_); }
  constexpr PieceMask operator&(PieceMask o) const { return PieceMask(mask_ & o.mask_); }
  constexpr PieceMask operator^(PieceMask o) const { return PieceMask(mask_ ^ o.mask_); }
  constexpr PieceMask operator-(PieceMask o) const { return PieceMask(mask_ & ~o.mask_); }
  constexpr PieceMask operator~() const { return PieceMask(~mask_); }
  constexpr bool operator==(const PieceMask&) const = default;

 private:
  static constexpr uint64_t bitOf(int number) { return uint64_t{1} << number; }

  uint64_t mask_;
};

// The numbers each basic kind holds for the whole game (a promoted piece keeps its number), for
// picking the pieces of one kind out of a mask at compile time (core/piece_numbers.h).
inline constexpr PieceMask PAWN_NUMBERS{PAWN_NUMBER_RANGE.bits()};
inline constexpr PieceMask KNIGHT_NUMBERS{KNIGHT_NUMBER_RANGE.bits()};
inline constexpr PieceMask SILVER_NUMBERS{SILVER_NUMBER_RANGE.bits()};
inline constexpr PieceMask GOLD_NUMBERS{GOLD_NUMBER_RANGE.bits()};
inline constexpr PieceMask KING_NUMBERS{KING_NUMBER_RANGE.bits()};
inline constexpr PieceMask LANCE_NUMBERS{LANCE_NUMBER_RANGE.bits()};
inline constexpr PieceMask BISHOP_NUMBERS{BISHOP_NUMBER_RANGE.bits()};
inline constexpr PieceMask ROOK_NUMBERS{ROOK_NUMBER_RANGE.bits()};

// "(" word 1 as 4 hex digits, word 0 as 8 hex digits ")" then the 64 bits, bit 63 first.
std::ostream& printPieceMask(std::ostream& os, PieceMask mask);
std::ostream& operator<<(std::ostream& os, PieceMask mask);

}  // namespace zuk

#endif

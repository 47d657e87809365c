#ifndef ZUK_EVAL_ML_MULTI_INT_H
#define ZUK_EVAL_ML_MULTI_INT_H

#include "core/basic_type.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zuk::eval::ml {

// One staged value: what a feature is worth in the opening (lane 0), the middle game (lane 1)
// and the ending (lane 2); lane 3 carries nothing and stays 0. Every feature term is summed in
// all three stages at once and blended by game progress only at the end, so the only operations
// are lane-wise addition and subtraction: one packed 32-bit instruction each, with the hardware's
// wrap-around (no undefined behaviour on overflow, and adding then subtracting restores any
// value exactly).
class alignas(16) MultiInt {
 public:
  static constexpr int LANES = 4;

  constexpr MultiInt() : lanes_{0, 0, 0, 0} {}
  constexpr MultiInt(std::int32_t opening, std::int32_t middle, std::int32_t ending)
      : lanes_{opening, middle, ending, 0} {}

  constexpr std::int32_t operator[](int lane) const { return lanes_[lane]; }
  constexpr std::int32_t& operator[](int lane) { return lanes_[lane]; }

  MultiInt& operator+=(const MultiInt& other) {
#if defined(__SSE2__)
    store(_mm_add_epi32(load(), other.load()));
#else
    for (int i = 0; i < LANES; ++i) lanes_[i] = wrap(static_cast<std::uint32_t>(lanes_[i]) + other.lanes_[i]);
#endif
    return *this;
  }
  MultiInt& operator-=(const MultiInt& other) {
#if defined(__SSE2__)
    store(_mm_sub_epi32(load(), other.load()));
#else
    for (int i = 0; i < LANES; ++i) lanes_[i] = wrap(static_cast<std::uint32_t>(lanes_[i]) - other.lanes_[i]);
#endif
    return *this;
  }
  friend MultiInt operator+(MultiInt a, const MultiInt& b) { return a += b; }
  friend MultiInt operator-(MultiInt a, const MultiInt& b) { return a -= b; }

  constexpr bool operator==(const MultiInt&) const = default;

 private:
#if defined(__SSE2__)
  __m128i load() const { return _mm_load_si128(reinterpret_cast<const __m128i*>(lanes_)); }
  void store(__m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(lanes_), v); }
#else
  static std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
#endif

  std::int32_t lanes_[LANES];
};

static_assert(sizeof(MultiInt) == 16 && alignof(MultiInt) == 16);

// Feature sums are kept from BLACK's side: BLACK's values are added, WHITE's subtracted.
inline void addFor(Player owner, MultiInt& sum, const MultiInt& value) {
  if (owner == BLACK)
    sum += value;
  else
    sum -= value;
}

}  // namespace zuk::eval::ml

#endif

#ifndef ZUK_EVAL_ML_WRAPPING_ARITHMETIC_H
#define ZUK_EVAL_ML_WRAPPING_ARITHMETIC_H

#include <cstdint>

namespace zuk::eval::ml {

// 32-bit addition and multiplication that wrap around instead of overflowing: the learned terms
// are sums of weights read from files, and no file may drive the program into undefined
// behaviour. With weights of sensible size they are plain additions.
constexpr std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrappingSub(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
constexpr std::int32_t wrappingMul(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}

}  // namespace zuk::eval::ml

#endif

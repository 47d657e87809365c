/*
 * Converts bit sets to base64url text and back, one character per six bits from the most
 * significant end, character k holding the sextet that starts 6 * (characters - 1 - k) bits up;
 * decoding checks only how many "=" there are and drops the sub-byte remainder.
 */
#include "core/base64.h"

#include <cstddef>

namespace zuk::misc {
namespace {

constexpr char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr char Pad = '=';
constexpr int NotInAlphabet = -1;

int sextetOf(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return NotInAlphabet;
}

}  // namespace

std::string encodeBase64(boost::dynamic_bitset<> bits) {
  const std::size_t size = bits.size();
  if (size == 0) return {};
  // Example: 8 bits give fill 4, hence 12 bits, two characters, then two "=" to reach four.
  const std::size_t fill = (6 - size % 6) % 6;
  bits.resize(size + fill);
  bits <<= fill;
  const std::size_t characters = bits.size() / 6;
  std::string text;
  text.reserve(characters + 3);
  for (std::size_t k = 0; k < characters; ++k) {
    const std::size_t lowest = 6 * (characters - 1 - k);
    unsigned sextet = 0;
    for (std::size_t bit = 6; bit-- > 0;) sextet = (sextet << 1) | static_cast<unsigned>(bits[lowest + bit]);
    text += Alphabet[sextet];
  }
  while (text.size() % 4 != 0) text += Pad;
  return text;
}

boost::dynamic_bitset<> decodeBase64(std::string text) {
  if (text.empty() || text.size() % 4 != 0) return {};
  const std::size_t padded = text.size();
  while (!text.empty() && text.back() == Pad) text.pop_back();
  // Four "=" would leave no characters and fail here.
  if (padded - text.size() > 3) return {};
  const std::size_t characters = text.size();
  boost::dynamic_bitset<> bits(characters * 6);
  for (std::size_t k = 0; k < characters; ++k) {
    const int sextet = sextetOf(text[k]);
    if (sextet == NotInAlphabet) return {};
    const std::size_t lowest = 6 * (characters - 1 - k);
    for (std::size_t bit = 0; bit < 6; ++bit) bits[lowest + bit] = ((sextet >> bit) & 1) != 0;
  }
  // The fill bits below the last whole byte carry nothing: drop them.
  const std::size_t extra = bits.size() % 8;
  if (extra != 0) {
    bits >>= extra;
    bits.resize(bits.size() - extra);
  }
  return bits;
}

}  // namespace zuk::misc

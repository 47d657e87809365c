#include "core/shown_words.h"

#include <algorithm>

namespace zuk::misc {
namespace {

bool isControlByte(unsigned char byte) { return byte < 32 || byte == 127; }

bool inRange(unsigned char byte, unsigned char low, unsigned char high) { return byte >= low && byte <= high; }

// The length of the valid UTF-8 character of two or more bytes at the start of the text, or 0
// when none starts there (an ASCII byte, a stray continuation byte, an overlong form, a
// surrogate, a value beyond U+10FFFF, a character cut short).
std::size_t characterLength(std::string_view text) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  // The range of the second byte, which rules out overlong forms, surrogates and values past
  // U+10FFFF; every later byte is a plain continuation byte.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (inRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (inRange(lead, 0xE0, 0xEF)) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (inRange(lead, 0xF0, 0xF4)) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || !inRange(at(1), low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!inRange(at(i), 0x80, 0xBF)) return 0;
  return length;
}

// The code point of a valid UTF-8 character of two or more bytes.
char32_t codePointOf(std::string_view character) {
  const auto at = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(character[i])); };
  const std::size_t length = character.size();
  char32_t point = at(0) & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
  for (std::size_t i = 1; i < length; ++i) point = (point << 6) | (at(i) & 0x3F);
  return point;
}

// Characters that show nothing or break the line where they stand: the controls of the second
// range (a line end among them), the line and paragraph separators, and the format characters
// that only steer the display (a byte-order mark, zero widths, direction marks and overrides,
// invisible operators, tags). Quoted raw, they hide or reorder words of the message, or end a
// line a GUI reads as one.
bool isInvisibleOrBreaking(char32_t point) {
  return (point >= 0x80 && point <= 0x9F) || point == 0xAD || point == 0x61C || point == 0x180E ||
         (point >= 0x200B && point <= 0x200F) || (point >= 0x2028 && point <= 0x202E) ||
         (point >= 0x2060 && point <= 0x206F) || point == 0xFEFF || (point >= 0xFFF9 && point <= 0xFFFB) ||
         (point >= 0xE0000 && point <= 0xE007F);
}

void appendEscaped(std::string& shown, unsigned char byte) {
  constexpr const char* DIGITS = "0123456789abcdef";
  shown += "\\x";
  shown += DIGITS[byte >> 4];
  shown += DIGITS[byte & 15];
}

// The text shown by the rule, up to `longest` bytes of it; where it stopped.
std::size_t appendShown(std::string& shown, std::string_view text, std::size_t longest) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t character = characterLength(text.substr(at));
    const std::size_t length = character == 0 ? 1 : character;
    // A character that would cross the bound is left out whole.
    if (text.size() > longest && at + length > longest) break;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (character != 0 && isInvisibleOrBreaking(codePointOf(text.substr(at, character))))
      for (std::size_t i = 0; i < character; ++i) appendEscaped(shown, static_cast<unsigned char>(text[at + i]));
    else if (character != 0)
      shown.append(text.substr(at, character));
    else if (isControlByte(byte) || byte >= 0x80)
      appendEscaped(shown, byte);
    else
      shown += static_cast<char>(byte);
    at += length;
  }
  return at;
}

}  // namespace

std::string shownWords(std::string_view text) { return shownWords(text, text.size()); }

std::string shownWords(std::string_view text, std::uint64_t wholeBytes) {
  std::string shown;
  const std::size_t at = appendShown(shown, text, LONGEST_SHOWN_WORDS);
  if (at < text.size() || wholeBytes > text.size())
    shown += "... (" + std::to_string(std::max<std::uint64_t>(wholeBytes, text.size())) + " bytes)";
  return shown;
}

std::string shownWordsWhole(std::string_view text) {
  std::string shown;
  appendShown(shown, text, text.size());
  return shown;
}

}  // namespace zuk::misc

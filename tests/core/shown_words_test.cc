#include "core/shown_words.h"

#include <gtest/gtest.h>

#include <string>

namespace zuk::misc {
namespace {

using namespace std::string_literals;

struct ShownRow {
  const char* label;
  std::string text;
  std::string shown;
};

// "\xHH" written out for each byte of the text: what a run of bytes that are no character shows.
std::string escapedBytes(const std::string& bytes) {
  std::string escaped;
  for (unsigned char byte : bytes) {
    constexpr const char* DIGITS = "0123456789abcdef";
    escaped += "\\x";
    escaped += DIGITS[byte >> 4];
    escaped += DIGITS[byte & 15];
  }
  return escaped;
}

const std::string UTF8_SHOGI = "\xe5\xb0\x86\xe6\xa3\x8b";  // two characters of three bytes
const std::string UTF8_FOUR_BYTES = "\xf0\x9f\x80\x84";     // U+1F004, a character of four bytes

// Control bytes and bytes outside any valid UTF-8 character show as "\xHH"; valid characters
// are kept; a text longer than 80 bytes is cut there, never inside a character, and marked
// with its whole length. The bound counts the text's bytes, not the shown ones.
TEST(ShownWordsTest, EscapesWhatIsNoPrintableCharacterAndCutsLongText) {
  const ShownRow rows[] = {
      {"a plain word", "go", "go"},
      {"empty", "", ""},
      {"a NUL before a word", "\0go"s, "\\x00go"},
      {"an escape sequence", "\x1b[2J", "\\x1b[2J"},
      {"a tab, a bell, a carriage return", "a\tb\a\r", "a\\x09b\\x07\\x0d"},
      {"delete", "\x7f", "\\x7f"},
      {"UTF-8 is kept", UTF8_SHOGI, UTF8_SHOGI},
      {"a character of four bytes is kept", UTF8_FOUR_BYTES, UTF8_FOUR_BYTES},
      {"a backslash is kept", "C:\\games.csa", "C:\\games.csa"},
      {"80 bytes are whole", std::string(80, 'a'), std::string(80, 'a')},
      {"81 bytes are cut", std::string(81, 'a'), std::string(80, 'a') + "... (81 bytes)"},
      {"a word of 1 MiB", std::string(1 << 20, 'w'), std::string(80, 'w') + "... (1048576 bytes)"},
      {"never inside a character", std::string(79, 'a') + UTF8_SHOGI, std::string(79, 'a') + "... (85 bytes)"},
      {"a control byte in a long word", "\x1b" + std::string(100, 'a'),
       "\\x1b" + std::string(79, 'a') + "... (101 bytes)"},
      {"a byte 0xFF",
       "a\xff"
       "b",
       "a\\xffb"},
      {"a stray continuation byte", "\x80", "\\x80"},
      {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
      {"a character cut short at the end", "a\xe5\xb0", "a\\xe5\\xb0"},
      {"a character cut short by a plain byte", "\xe5\xb0z", "\\xe5\\xb0z"},
      {"all zero bytes", std::string(1000, '\0'), escapedBytes(std::string(80, '\0')) + "... (1000 bytes)"},
      {"all 0xFF", std::string(1371, '\xff'), escapedBytes(std::string(80, '\xff')) + "... (1371 bytes)"},
      {"continuation bytes alone are cut at 80 too", std::string(100, '\x80'),
       escapedBytes(std::string(80, '\x80')) + "... (100 bytes)"},
  };
  for (const ShownRow& row : rows) EXPECT_EQ(shownWords(row.text), row.shown) << row.label;
}

// Characters that are valid UTF-8 but show nothing or end the line where they stand: quoted
// raw, a GUI shows "unknown command usi" for a line that is not "usi", or splits one message in
// two. Each byte of them shows as "\xHH"; their printable neighbours stay as they are.
TEST(ShownWordsTest, EscapesCharactersThatShowNothingOrBreakTheLine) {
  const ShownRow rows[] = {
      {"a byte-order mark before a word", "\xef\xbb\xbfusi", "\\xef\\xbb\\xbfusi"},
      {"a byte-order mark inside a word", "is\xef\xbb\xbfready", "is\\xef\\xbb\\xbfready"},
      {"the line separator U+2028", "a\xe2\x80\xa8z", "a\\xe2\\x80\\xa8z"},
      {"the paragraph separator U+2029", "\xe2\x80\xa9", "\\xe2\\x80\\xa9"},
      {"the next-line control U+0085", "a\xc2\x85z", "a\\xc2\\x85z"},
      {"the first and last control U+0080, U+009F", "\xc2\x80\xc2\x9f", "\\xc2\\x80\\xc2\\x9f"},
      {"a zero-width space U+200B", "go\xe2\x80\x8b", "go\\xe2\\x80\\x8b"},
      {"a right-to-left override U+202E", "\xe2\x80\xaexyz", "\\xe2\\x80\\xaexyz"},
      {"a direction isolate U+2066", "\xe2\x81\xa6", "\\xe2\\x81\\xa6"},
      {"a soft hyphen U+00AD", "\xc2\xad", "\\xc2\\xad"},
      {"a tag character U+E0041", "\xf3\xa0\x81\x81", "\\xf3\\xa0\\x81\\x81"},
      // Their neighbours in the code table are printable and kept.
      {"a no-break space U+00A0", "\xc2\xa0", "\xc2\xa0"},
      {"a dagger U+2020 and a narrow no-break space U+202F", "\xe2\x80\xa0\xe2\x80\xaf", "\xe2\x80\xa0\xe2\x80\xaf"},
      {"a replacement character U+FFFD", "\xef\xbf\xbd", "\xef\xbf\xbd"},
      {"U+FEFE beside the mark", "\xef\xbb\xbe", "\xef\xbb\xbe"},
  };
  for (const ShownRow& row : rows) EXPECT_EQ(shownWords(row.text), row.shown) << row.label;
}

// Without the cut the rule is the same, however long the text; and text it has shown, cut or
// whole, shows again as it is, so that a message whose words were shown where they were quoted
// can be shown whole once more.
TEST(ShownWordsTest, TheWholeVariantEscapesAlikeAndNeverCuts) {
  const ShownRow rows[] = {
      {"a long plain text", std::string(200, 'a') + UTF8_SHOGI, std::string(200, 'a') + UTF8_SHOGI},
      {"a control byte far into a long text", std::string(100, 'a') + "\x1b", std::string(100, 'a') + "\\x1b"},
      {"a NUL", "a\0z"s, "a\\x00z"},
      {"the line separator U+2028", "a\xe2\x80\xa8z", "a\\xe2\\x80\\xa8z"},
      {"the next-line control U+0085", "a\xc2\x85z", "a\\xc2\\x85z"},
      {"a byte of no character", "a\xff.csa", "a\\xff.csa"},
  };
  for (const ShownRow& row : rows) {
    EXPECT_EQ(shownWordsWhole(row.text), row.shown) << row.label;
    EXPECT_EQ(shownWordsWhole(row.shown), row.shown) << row.label;
  }
  for (const std::string& text : {std::string(1000, '\0'), std::string(90, '\xff'), "\x1b" + std::string(100, 'a'),
                                  std::string(79, 'a') + UTF8_SHOGI + "\xe2\x80\xa8"}) {
    const std::string cut = shownWords(text);
    EXPECT_EQ(shownWordsWhole(cut), cut);
  }
}

}  // namespace
}  // namespace zuk::misc

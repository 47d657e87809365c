#ifndef ZUK_CORE_SHOWN_WORDS_H
#define ZUK_CORE_SHOWN_WORDS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zuk::misc {

// Bytes of outside words shown before the cut.
inline constexpr std::size_t LONGEST_SHOWN_WORDS = 80;

// Outside words (a file's data, a word of the input, a program's argument) as a message quotes
// them, so that whatever they hold reaches a terminal or a GUI as plain readable text: every
// control byte (below 32, and 127) and every byte that is not part of a valid UTF-8 character
// is shown as "\xHH", so that none acts on the display or breaks the line's encoding, and so is
// each byte of a character that shows nothing or breaks the line (a byte-order mark
// "\xef\xbb\xbf", U+2028 and U+2029, the controls U+0080 to U+009F, zero widths, direction
// marks and overrides); other valid UTF-8 characters are kept. Text longer than LONGEST_SHOWN_WORDS bytes is cut there (never
// inside a UTF-8 character) and marked with its whole length: "abc... (1048576 bytes)". A NUL
// shows as "\x00", so a message is never cut short at one.
std::string shownWords(std::string_view text);
// The same for the first bytes of words too long to be kept whole (a line past its bound, read no
// further than its start): shown as above and marked with the whole length.
std::string shownWords(std::string_view start, std::uint64_t wholeBytes);
// The same rule without the cut, for words a reader takes back whole (an option's value, which a
// GUI reads as the default it sends back) or a text whose quoted words were cut where they were
// quoted. Showing shown text again changes nothing: it holds nothing the rule escapes.
std::string shownWordsWhole(std::string_view text);

}  // namespace zuk::misc

#endif

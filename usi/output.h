#ifndef ZUK_USI_OUTPUT_H
#define ZUK_USI_OUTPUT_H

#include "core/shown_words.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Every line the engine writes leaves whole. The command loop ("readyok", "checkmate ...") and
// the search thread ("info ...", "bestmove ...") share standard output, and a GUI reads it line
// by line: each line is composed first, then written with one call under one lock and flushed,
// so that no line is ever cut by another. Messages on standard error go the same way.
namespace front_end {

// Writes the line and a line feed to standard output and flushes.
void writeLine(const std::string& line);
// Writes the message and a line feed to standard error.
void writeError(const std::string& message);

// A text made fit for one protocol line: line breaks become blanks.
std::string oneLine(std::string text);

// The longest piece of outside text echoed back, in bytes.
inline constexpr std::size_t LongestShownInput = zuk::misc::LONGEST_SHOWN_WORDS;

// Outside text (a word or line the GUI sent, a value of the option file) as the engine echoes it
// back, in "info string" lines and messages: the library's one rule for outside words
// (zuk::misc::shownWords): every control byte and every byte outside a valid UTF-8 character shown
// as "\xHH", so that none acts on the GUI's or terminal's display, and a text longer than
// LongestShownInput bytes cut there (never inside a UTF-8 character) and marked with its whole
// length: "abc... (1048576 bytes)". Every echo of input goes through it.
std::string shownInput(std::string_view text);
// The same without the cut, for outside text a reader takes back whole (an option's value, which
// the "usi" answer announces as its default and a GUI sends back as it reads it), or a message
// whose outside words were shown where it quoted them.
std::string shownInputWhole(std::string_view text);
// The same for the first bytes of a text too long to be kept whole (a line past its bound, read
// no further than its start): shown as above and marked with the whole text's length.
std::string shownInput(std::string_view start, std::uint64_t wholeBytes);
// Whether the text holds a control byte (below 32, or 127).
bool holdsControlByte(std::string_view text);

// A failure the user must know of: written to standard error and, as one "info string" line,
// to the GUI, which shows nothing of standard error.
void tellUser(const std::string& message);

}  // namespace front_end

#endif

/*
 * Forwards the front end's output to the library's whole-line writers and passes outside text
 * through the library's echo rule. tellUser sends one failure to both standard error and the GUI,
 * first flattening its line breaks so that the GUI gets a single protocol line.
 */
#include "output.h"

#include "core/shown_words.h"
#include "misc/line_output.h"

namespace front_end {

// The library's whole-line writer, which the search monitors share with the front end.
void writeLine(const std::string& line) { zuk::misc::writeOutputLine(line); }

void writeError(const std::string& message) { zuk::misc::writeErrorLine(message); }

// Each carriage return and line feed becomes one blank, so "a\r\nb" becomes "a  b" and the length
// never changes.
std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

namespace {

// The cast keeps bytes of 128 and above, which are negative as a signed char, from counting as
// control bytes.
bool isControlByte(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

}  // namespace

bool holdsControlByte(std::string_view text) {
  for (char c : text)
    if (isControlByte(c)) return true;
  return false;
}

std::string shownInput(std::string_view text) { return zuk::misc::shownWords(text); }

std::string shownInputWhole(std::string_view text) { return zuk::misc::shownWordsWhole(text); }

std::string shownInput(std::string_view text, std::uint64_t wholeBytes) {
  return zuk::misc::shownWords(text, wholeBytes);
}

void tellUser(const std::string& message) {
  // Standard error gets the message as written; only the GUI's copy is flattened.
  writeError(message);
  writeLine("info string " + oneLine(message));
}

}  // namespace front_end

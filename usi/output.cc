#include "output.h"

#include "misc/line_output.h"

namespace front_end {

// The library's whole-line writer, which the search monitors share with the front end.
void writeLine(const std::string& line) { zuk::misc::writeOutputLine(line); }

void writeError(const std::string& message) { zuk::misc::writeErrorLine(message); }

std::string oneLine(std::string text) {
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  return text;
}

namespace {

bool isControlByte(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

// A byte that continues a UTF-8 character.
bool continuesCharacter(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

bool holdsControlByte(std::string_view text) {
  for (char c : text)
    if (isControlByte(c)) return true;
  return false;
}

std::string shownInput(std::string_view text) { return shownInput(text, text.size()); }

std::string shownInput(std::string_view text, std::uint64_t wholeBytes) {
  std::size_t kept = text.size();
  if (kept > LongestShownInput) {
    kept = LongestShownInput;
    while (kept > 0 && continuesCharacter(text[kept])) --kept;
  }
  std::string shown;
  for (char c : text.substr(0, kept)) {
    if (isControlByte(c)) {
      constexpr const char* Digits = "0123456789abcdef";
      const auto byte = static_cast<unsigned char>(c);
      shown += "\\x";
      shown += Digits[byte >> 4];
      shown += Digits[byte & 15];
    } else {
      shown += c;
    }
  }
  if (kept < wholeBytes) shown += "... (" + std::to_string(wholeBytes) + " bytes)";
  return shown;
}

void tellUser(const std::string& message) {
  writeError(message);
  writeLine("info string " + oneLine(message));
}

}  // namespace front_end

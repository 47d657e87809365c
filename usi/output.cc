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

void tellUser(const std::string& message) {
  writeError(message);
  writeLine("info string " + oneLine(message));
}

}  // namespace front_end

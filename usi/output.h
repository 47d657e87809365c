#ifndef ZUK_USI_OUTPUT_H
#define ZUK_USI_OUTPUT_H

#include <string>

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

// A failure the user must know of: written to standard error and, as one "info string" line,
// to the GUI, which shows nothing of standard error.
void tellUser(const std::string& message);

}  // namespace front_end

#endif

#ifndef ZUK_MISC_LINE_OUTPUT_H
#define ZUK_MISC_LINE_OUTPUT_H

#include <cstddef>
#include <string>

// Every line the program writes leaves whole. The command loop and the search threads (search
// monitors, trace lines, the speculative search) share standard output, and a GUI reads it line
// by line: each line is composed first, then written with one call under one lock and flushed, so
// that no line is ever cut by another. Lines on standard error go the same way.
namespace zuk::misc {

// The line and a line feed on standard output, flushed.
void writeOutputLine(const std::string& line);
// The line and a line feed on standard error.
void writeErrorLine(const std::string& line);

// Test seam: while a sink is set, output lines (with their line feeds) are appended to it instead
// of going to standard output; null restores standard output.
void captureOutputLinesForTesting(std::string* sink);
// Test seam: what a sink holds from `from` on, read under the writers' lock, so that a test may
// read while search threads still write to it.
std::string capturedOutputFromForTesting(const std::string& sink, std::size_t from);

}  // namespace zuk::misc

#endif

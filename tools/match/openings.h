#ifndef DRAVIK_TOOLS_MATCH_OPENINGS_H
#define DRAVIK_TOOLS_MATCH_OPENINGS_H

#include <cstddef>
#include <string>
#include <vector>

namespace match {

// The match's start positions as USI position texts: the initial position and a few common
// first moves written as SFEN, so that engines without a book still play varied games.
std::vector<std::string> builtInOpenings();

// An opening is sent to the engines as one "position" line, which an engine takes up to its
// command line's bound (4 MiB for ours): a longer line is no opening. All openings together are
// held at most to a bound too, so that a file of no line end, or of gigabytes, holds the driver's
// memory to it.
inline constexpr std::size_t LONGEST_OPENING_LINE = std::size_t{4} << 20;
inline constexpr std::size_t MOST_OPENING_BYTES = std::size_t{16} << 20;

// One position text a line; blank lines and lines starting with "#" are passed over. The file is
// a regular file or a FIFO (a process substitution); it is read a line at a time. Throws
// std::runtime_error, with the file and the reason, when the file cannot be read (a directory, a
// device, the system's reason), a line is longer than LONGEST_OPENING_LINE, the positions hold
// more than MOST_OPENING_BYTES, or the file holds no position.
std::vector<std::string> readOpenings(const std::string& path);

}  // namespace match

#endif

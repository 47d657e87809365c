#ifndef DRAVIK_TOOLS_MATCH_OPENINGS_H
#define DRAVIK_TOOLS_MATCH_OPENINGS_H

#include <string>
#include <vector>

namespace match {

// The match's start positions as USI position texts: the initial position and a few common
// first moves written as SFEN, so that engines without a book still play varied games.
std::vector<std::string> builtInOpenings();

// One position text a line; blank lines and lines starting with "#" are passed over. Throws
// std::runtime_error when the file cannot be read or holds no position.
std::vector<std::string> readOpenings(const std::string& path);

}  // namespace match

#endif

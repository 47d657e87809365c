#include "match/openings.h"

#include <fstream>
#include <stdexcept>

namespace match {

std::vector<std::string> builtInOpenings() {
  return {
      "startpos",
      // 7g7f 3c3d
      "sfen lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3",
      // 2g2f 8c8d
      "sfen lnsgkgsnl/1r5b1/p1ppppppp/1p7/9/7P1/PPPPPPP1P/1B5R1/LNSGKGSNL b - 3",
      // 7g7f 8c8d
      "sfen lnsgkgsnl/1r5b1/p1ppppppp/1p7/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 3",
      // 7g7f 3c3d 2g2f
      "sfen lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P4P1/PP1PPPP1P/1B5R1/LNSGKGSNL w - 4",
  };
}

std::vector<std::string> readOpenings(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read openings file " + path);
  std::vector<std::string> openings;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    openings.push_back(line.substr(first));
  }
  if (openings.empty()) throw std::runtime_error("no position in openings file " + path);
  return openings;
}

}  // namespace match

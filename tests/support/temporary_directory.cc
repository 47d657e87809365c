/*
 * Creates and removes one directory per test under /tmp, and supplies whole-file read and write
 * helpers plus line splitting.
 */
#include "support/temporary_directory.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <boost/filesystem.hpp>

namespace zuk::test {

TemporaryDirectory::TemporaryDirectory() {
  // mkdtemp replaces the XXXXXX in place with a unique name and creates the directory.
  char pattern[] = "/tmp/dravik-test-XXXXXX";
  if (!::mkdtemp(pattern)) throw std::runtime_error("cannot create a temporary directory");
  path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory() {
  // Errors from the removal are dropped, so the destructor never throws.
  boost::system::error_code ignored;
  boost::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << content;
  // The state is checked after the write, so a failed open and a failed write both throw.
  if (!file) throw std::runtime_error("cannot write " + path);
}

bool fileExists(const std::string& path) { return boost::filesystem::exists(path); }

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream is(text);
  std::string line;
  while (std::getline(is, line)) lines.push_back(line);
  return lines;
}

}  // namespace zuk::test

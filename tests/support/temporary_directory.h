#ifndef ZUK_TESTS_SUPPORT_TEMPORARY_DIRECTORY_H
#define ZUK_TESTS_SUPPORT_TEMPORARY_DIRECTORY_H

#include <string>
#include <vector>

namespace zuk::test {

// A directory of its own under /tmp for one test, removed with everything in it at the end.
// Tests that need data files (weights, books, logs) generate them here; none reads the build's
// data directory or the environment's home.
class TemporaryDirectory {
 public:
  TemporaryDirectory();
  ~TemporaryDirectory();
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool fileExists(const std::string& path);
std::vector<std::string> splitLines(const std::string& text);

}  // namespace zuk::test

#endif

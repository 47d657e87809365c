/*
 * Supplies the match's start positions, either the fixed list of `builtInOpenings` or those read
 * from a file. `readOpenings` opens the file through `OpeningsFile`, which refuses directories,
 * devices and sockets before opening and anything but a regular file or a FIFO after. It then
 * reads through `LineReader`, bounded by `LONGEST_OPENING_LINE`. Each kept line loses a trailing
 * '\r' and its leading blanks, and the kept bytes are totalled against `MOST_OPENING_BYTES`.
 */
#include "match/openings.h"

#include "core/shown_words.h"
#include "misc/input_lines.h"
#include "misc/own_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace match {

// Each entry is a position text without the word "position", as `parseOpening` also accepts.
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

namespace {

// The file's descriptor, closed however the reading ends.
class OpeningsFile {
 public:
  explicit OpeningsFile(const std::string& path) {
    const std::string refused = "cannot read openings file " + zuk::misc::shownWords(path) + ": ";
    // A device is never opened (zeros without end, or an action), nor a directory (no lines).
    const zuk::misc::FileKind kind = zuk::misc::fileKindAt(path);
    if (kind == zuk::misc::FileKind::Directory || kind == zuk::misc::FileKind::Device ||
        kind == zuk::misc::FileKind::Socket)
      throw std::runtime_error(refused + "it is " + zuk::misc::fileKindName(kind));
    // `O_NOCTTY` keeps a terminal from becoming the driver's controlling terminal; `O_CLOEXEC`
    // keeps the descriptor out of engine children.
    descriptor_ = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (descriptor_ < 0) throw std::runtime_error(refused + zuk::misc::systemReason(errno));
    struct stat status {};
    // Checked again on the open descriptor, because the path may have changed since `fileKindAt`
    // looked at it.
    if (::fstat(descriptor_, &status) != 0 || !(S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode))) {
      ::close(descriptor_);
      throw std::runtime_error(refused + "it is not a regular file or a FIFO");
    }
  }
  // Every failure in the constructor throws, so the destructor only ever closes an open
  // descriptor.
  ~OpeningsFile() { ::close(descriptor_); }
  OpeningsFile(const OpeningsFile&) = delete;
  OpeningsFile& operator=(const OpeningsFile&) = delete;

  int descriptor() const { return descriptor_; }

 private:
  int descriptor_ = -1;
};

}  // namespace

std::vector<std::string> readOpenings(const std::string& path) {
  const std::string shownPath = zuk::misc::shownWords(path);
  OpeningsFile file(path);
  zuk::misc::LineReader reader(file.descriptor(), LONGEST_OPENING_LINE);
  std::vector<std::string> openings;
  std::size_t kept = 0;
  // Every line is counted, skipped ones too, so a message names the file's own line number.
  for (std::uint64_t number = 1;; ++number) {
    zuk::misc::InputLine input = reader.next();
    if (input.kind == zuk::misc::InputLine::Kind::End) {
      if (input.error != 0)
        throw std::runtime_error("cannot read openings file " + shownPath + ": " +
                                 zuk::misc::systemReason(input.error));
      break;
    }
    if (input.kind == zuk::misc::InputLine::Kind::TooLong)
      throw std::runtime_error("openings file " + shownPath + ": line " + std::to_string(number) + " (" +
                               zuk::misc::shownWords(input.text, input.length) + ") is longer than the " +
                               std::to_string(LONGEST_OPENING_LINE) + " bytes a position line may hold");
    std::string& line = input.text;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // Counts from the first non-blank byte, trailing blanks included; "  startpos" adds 8.
    kept += line.size() - first;
    if (kept > MOST_OPENING_BYTES)
      throw std::runtime_error("openings file " + shownPath + ": the positions up to line " + std::to_string(number) +
                               " hold more than the " + std::to_string(MOST_OPENING_BYTES) + " bytes a match takes");
    openings.push_back(line.substr(first));
  }
  // A file of only comments and blank lines is refused too.
  if (openings.empty()) throw std::runtime_error("no position in openings file " + shownPath);
  return openings;
}

}  // namespace match

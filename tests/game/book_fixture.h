#ifndef ZUK_TESTS_GAME_BOOK_FIXTURE_H
#define ZUK_TESTS_GAME_BOOK_FIXTURE_H

#include "game/book_writer.h"
#include "game/opening_book.h"
#include "record/usi.h"
#include "state/simple_state.h"
#include "support/stderr_capture.h"

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zuk::test {

// A random source that hands out 0, 1, 2, ...: drawing `sum` times gives every value of
// r = draw mod sum once, so a weighted choice must pick each candidate exactly weight times.
inline std::function<std::uint32_t()> countingSource() {
  auto next = std::make_shared<std::uint32_t>(0);
  return [next] { return (*next)++; };
}

// A random source that hands out the given values in turn, then starts again.
inline std::function<std::uint32_t()> scriptedSource(std::vector<std::uint32_t> values) {
  auto index = std::make_shared<std::size_t>(0);
  auto script = std::make_shared<std::vector<std::uint32_t>>(std::move(values));
  return [index, script] { return (*script)[(*index)++ % script->size()]; };
}

// A file name in a directory of its own under the system's temporary directory, removed with
// everything in it when the object goes.
class TempBookFile {
 public:
  TempBookFile() {
    static std::atomic<int> counter{0};
    dir_ = std::filesystem::temp_directory_path() /
           ("zuk-book-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "book.dat").string();
  }
  ~TempBookFile() {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
  TempBookFile(const TempBookFile&) = delete;
  TempBookFile& operator=(const TempBookFile&) = delete;

  const std::string& path() const { return path_; }
  std::string missingPath() const { return (dir_ / "no-such-book.dat").string(); }

  void write(const std::vector<unsigned char>& bytes) const {
    std::ofstream os(path_, std::ios::binary | std::ios::trunc);
    os.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void write(const game_playing::WeightedBookBuilder& builder) const { builder.writeFile(path_); }

 private:
  std::filesystem::path dir_;
  std::string path_;
};

inline std::vector<unsigned char> bookBytes(const game_playing::WeightedBookBuilder& builder) {
  std::ostringstream os(std::ios::binary);
  builder.write(os);
  const std::string text = os.str();
  return std::vector<unsigned char>(text.begin(), text.end());
}

inline std::int32_t wordAt(const std::vector<unsigned char>& bytes, std::size_t offset) {
  return static_cast<std::int32_t>((std::uint32_t{bytes[offset]} << 24) | (std::uint32_t{bytes[offset + 1]} << 16) |
                                   (std::uint32_t{bytes[offset + 2]} << 8) | std::uint32_t{bytes[offset + 3]});
}

inline void patchWord(std::vector<unsigned char>& bytes, std::size_t offset, std::int32_t value) {
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<unsigned char>((v >> (24 - 8 * i)) & 0xff);
}

// Byte offsets of a book's tables, from its header counts.
inline std::size_t stateRecordOffset(int state) { return 16 + 16 * static_cast<std::size_t>(state); }
inline std::size_t moveRecordOffset(int states, int move) {
  return 16 + 16 * static_cast<std::size_t>(states) + 12 * static_cast<std::size_t>(move);
}
inline std::size_t boardOffset(int states, int moves, int state) {
  return moveRecordOffset(states, moves) + 164 * static_cast<std::size_t>(state);
}

// The fixture book: a few openings from the standard initial position, with both players to
// move, a choice of weights 100/10/9 at the start and at the reply to 7g7f, a state whose only
// moves have weight 0, a transposition, a promotion with capture, a recapture and a drop.
//
//   start --7g7f:100--> afterP76 --3c3d:100--> afterP34 --8h2b+:50--> afterBxB --3a2b:1--> afterSx
//         |                      |-8c8d:10--> afterP84                                  |
//         |                      |-4c4d:9---> afterP44                     B*5e:3 --> afterDrop
//         |                      '-... 3c3d then 2g2f:5 --> transposed
//         |--2g2f:10--> afterP26 --8c8d:0--> zeroChild,  3c3d:0 --> afterP26P34 --7g7f:7--> transposed
//         '--5g5f:9---> afterP56 (no moves)
struct FixtureBook {
  game_playing::WeightedBookBuilder builder;
  int start = 0;
  int afterP76 = 0;
  int afterP34 = 0;
  int afterBxB = 0;
  int afterSx = 0;
  int afterDrop = 0;
  int afterP84 = 0;
  int afterP44 = 0;
  int afterP26 = 0;
  int zeroChild = 0;
  int afterP26P34 = 0;
  int transposed = 0;
  int afterP56 = 0;

  FixtureBook() {
    start = builder.startState();
    afterBxB = builder.addUsiLine("7g7f:100 3c3d:100 8h2b+:50");
    afterP76 = builder.addUsiLine("7g7f");
    afterP34 = builder.addUsiLine("7g7f 3c3d");
    afterSx = builder.addUsiLine("7g7f 3c3d 8h2b+ 3a2b:1");
    afterDrop = builder.addUsiLine("7g7f 3c3d 8h2b+ 3a2b B*5e:3");
    afterP84 = builder.addUsiLine("7g7f 8c8d:10");
    afterP44 = builder.addUsiLine("7g7f 4c4d:9");
    transposed = builder.addUsiLine("7g7f 3c3d 2g2f:5");
    afterP26 = builder.addUsiLine("2g2f:10");
    zeroChild = builder.addUsiLine("2g2f 8c8d:0");
    afterP26P34 = builder.addUsiLine("2g2f 3c3d:0");
    builder.addUsiLine("2g2f 3c3d 7g7f:7");
    afterP56 = builder.addUsiLine("5g5f:9");
    builder.setCounts(afterP76, 12, 34);
  }

  // The move of a USI text in a state's position.
  Move move(int state, const std::string& usi) const { return record::usi::strToMove(usi, builder.position(state)); }
};

}  // namespace zuk::test

#endif

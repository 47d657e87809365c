#ifndef ZUK_CHECKMATE_PATH_ENCODING_H
#define ZUK_CHECKMATE_PATH_ENCODING_H

#include "core/basic_type.h"
#include "core/global_tables.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::checkmate {

// Random codes for the moves of a line, one per (depth modulo 256, square, piece type); a move
// taken at another depth gets other codes, so two orders of the same moves name different
// lines. Bit 0 of every code is clear: the path key keeps the side to move there.
class PathEncodingTable {
 public:
  static constexpr int ROWS = 256;
  static constexpr int SQUARES = 256;
  static constexpr int PTYPES = 16;

  static std::uint64_t code(int depth, Position square, Ptype ptype) {
    return codes_[depth & (ROWS - 1)][square.index()][ptype];
  }
  // The two codes and the one that a move adds at depth d.
  static std::uint64_t moveCode(int depth, Move move) {
    const unsigned word = move.uintValue();
    const unsigned to = word & 0xff;
    const unsigned from = (word >> 8) & 0xff;
    const unsigned newPtype = (word >> 24) & 15;
    const unsigned oldPtype = (newPtype + ((word >> 20) & 8)) & 15;
    const auto& row = codes_[depth & (ROWS - 1)];
    return 1 + row[to][newPtype] + row[from][oldPtype];
  }

 private:
  friend void zuk::setUpGlobalTables();
  static void init();

  static std::uint64_t codes_[ROWS][SQUARES][PTYPES];
};

// The name of a line of moves, as opposed to the position it reaches: the sum of the codes of
// its moves, plus one per move, on top of the side to move at its start. Lines reaching one
// position by different moves or at different depths get different keys (but for a collision
// of random codes), so the searches tell a line that runs into a repetition from another way to
// the same position. Bit 0 of the code is the side to move at the end of the line (1: WHITE).
// Pushing and popping a move are two table reads and three additions, without a branch.
class PathEncoding {
 public:
  explicit PathEncoding(Player turn) : code_(turn == BLACK ? 0 : 1), depth_(0) {}
  // A line that starts after `depth` moves already played (a search below a game's history).
  PathEncoding(Player turn, int depth) : code_(turn == BLACK ? 0 : 1), depth_(depth) {}
  PathEncoding(const PathEncoding& path, Move move) : code_(path.code_), depth_(path.depth_) { pushMove(move); }

  void pushMove(Move move) {
    code_ += PathEncodingTable::moveCode(depth_, move);
    ++depth_;
  }
  void popMove(Move move) {
    --depth_;
    code_ -= PathEncodingTable::moveCode(depth_, move);
  }

  std::uint64_t code() const { return code_; }
  int depth() const { return depth_; }

  bool operator==(const PathEncoding&) const = default;

 private:
  std::uint64_t code_;
  std::int32_t depth_;
};

// The code in lowercase hexadecimal without prefix, a blank and the depth in decimal.
std::ostream& printPathEncoding(std::ostream& os, const PathEncoding& path);
std::ostream& operator<<(std::ostream& os, const PathEncoding& path);

}  // namespace zuk::checkmate

#endif

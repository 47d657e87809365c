#ifndef ZUK_EVAL_MOBILITY_TABLE_H
#define ZUK_EVAL_MOBILITY_TABLE_H

#include "core/basic_type.h"
#include "state/simple_state.h"

#include <cstdint>
#include <iosfwd>

namespace zuk::eval {

// Where the lines of the long pieces (numbers 32-39: lances, bishops, rooks) end on a board:
// four one-byte squares per piece, one per pair of board directions, holding the first occupied
// square of the line or the last square before the edge. A compact snapshot for inspecting
// mobility by hand; the position itself keeps the line ends the evaluation reads.
class MobilityTable {
 public:
  static constexpr int FIRST_NUMBER = 32;
  static constexpr int PIECE_COUNT = 8;

  MobilityTable() = default;
  explicit MobilityTable(const state::SimpleState& state);

  // d: a board direction UL..DR as BLACK sees it; its slot is d / 2.
  Position end(int number, int d) const { return Position::makeDirect(ends_[number - FIRST_NUMBER][d / 2]); }
  // "[" and the eight direction's squares separated by ",", then "]".
  void printPiece(std::ostream& os, int number) const;

 private:
  std::uint8_t ends_[PIECE_COUNT][4] = {};
};

// "MobilityTable(", then one line per piece "num=N,[ sq sq ... ]", then ")" and a flushed end of
// line.
std::ostream& operator<<(std::ostream& os, const MobilityTable& table);

}  // namespace zuk::eval

#endif

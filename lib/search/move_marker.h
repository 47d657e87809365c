#ifndef ZUK_SEARCH_MOVE_MARKER_H
#define ZUK_SEARCH_MOVE_MARKER_H

#include "core/basic_type.h"
#include "state/simple_state.h"

#include <cstdint>

namespace zuk::search {

// Which moves the current node of the staged generator has produced already. One byte per
// (destination, move identity) holds the generation stamp of the node that last marked it, so a
// new node costs one stamp increment instead of a clear, and a test is one compare; the table is
// cleared only when the stamp runs out (every 255 generations: stamps run 1..255, 0 is never
// live, so a freshly cleared table holds no mark).
//
// A move's identity is read from the position before the move: the number of the moving piece
// (plus 40 for a promotion) for a board move, 80 plus the dropped type for a drop. The same move
// word thus always lands in the same cell, whatever phase produced it.
class MoveMarker {
 public:
  static constexpr int ROWS = 144;
  static constexpr int COLUMNS = 96;
  static constexpr int FIRST_ROW_SQUARE = 18;

  MoveMarker();

  bool isMarked(const state::SimpleState& state, Move move) const { return cell(state, move) == stamp_; }
  // Marks the move and answers true when it was not marked at this node; false otherwise.
  bool registerIfNew(const state::SimpleState& state, Move move) {
    std::uint8_t& c = cell(state, move);
    if (c == stamp_) return false;
    c = stamp_;
    return true;
  }
  // The next node: a fresh stamp, and a cleared table after stamp 255.
  void newGeneration();

  std::uint8_t stamp() const { return stamp_; }

 private:
  static int column(const state::SimpleState& state, Move move) {
    if (move.isDrop()) return 80 + move.ptype();
    return state.boardWord(move.from()).number() + (move.isPromotion() ? 40 : 0);
  }
  std::uint8_t& cell(const state::SimpleState& state, Move move) {
    return table_[move.to().index() - FIRST_ROW_SQUARE][column(state, move)];
  }
  std::uint8_t cell(const state::SimpleState& state, Move move) const {
    return table_[move.to().index() - FIRST_ROW_SQUARE][column(state, move)];
  }

  std::uint8_t table_[ROWS][COLUMNS];
  std::uint8_t stamp_;
};

}  // namespace zuk::search

#endif

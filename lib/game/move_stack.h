#ifndef ZUK_GAME_MOVE_STACK_H
#define ZUK_GAME_MOVE_STACK_H

#include "core/basic_type.h"

#include <iosfwd>
#include <vector>

namespace zuk::game_playing {

// The moves played in a game or along a search path. Two MOVE_INVALID entries sit at the bottom
// for good, so the newest move and the one beneath it can always be read without a test: the
// searches look at the last two moves at every node.
class MoveStack {
 public:
  MoveStack();

  // Back to the two bottom entries.
  void clear();
  // Room for that many entries (the two bottom entries included).
  void reserve(int entries);
  void push(Move move) { moves_.push_back(move); }
  // Removes the newest move; there must be one.
  void pop();

  // The newest entry: MOVE_INVALID when nothing was pushed.
  Move lastMove() const { return moves_.back(); }
  // The entry `back` places below the newest (0: the newest); back may reach the bottom
  // entries, so lastMove(1) is always readable.
  Move lastMove(int back) const { return moves_[moves_.size() - 1 - static_cast<std::size_t>(back)]; }
  // Number of moves pushed.
  int size() const { return static_cast<int>(moves_.size()) - SENTINELS; }
  bool empty() const { return size() == 0; }

  // Every entry from the bottom, the two MOVE_INVALID entries first.
  const std::vector<Move>& entries() const { return moves_; }
  const Move* begin() const { return moves_.data(); }
  const Move* end() const { return moves_.data() + moves_.size(); }
  // The i-th move pushed (0: the first).
  Move move(int i) const { return moves_[static_cast<std::size_t>(i + SENTINELS)]; }

  // "move stack", then a blank and the CSA text of each entry from the upper bottom entry to
  // the newest, then a line end. With n > 0 only the last n + 1 entries of that walk, and none
  // when n exceeds the number of moves.
  void dump(std::ostream& os, int n) const;
  // The same on the error stream.
  void dump(int n) const;

  bool operator==(const MoveStack&) const = default;

 private:
  static constexpr int SENTINELS = 2;
  static constexpr int INITIAL_ROOM = 16;

  std::vector<Move> moves_;
};

}  // namespace zuk::game_playing

#endif

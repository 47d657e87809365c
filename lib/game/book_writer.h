#ifndef ZUK_GAME_BOOK_WRITER_H
#define ZUK_GAME_BOOK_WRITER_H

#include "core/basic_type.h"
#include "game/opening_book.h"
#include "state/simple_state.h"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

namespace zuk::game_playing {

// One signed word, most significant byte first, as every number of a book file is stored.
void writeIntBigEndian(std::ostream& os, std::int32_t value);
// The 164-byte binary form: the 40 piece words in the board's order, then the turn (0 / -1).
// A board without all forty pieces throws std::invalid_argument: no book could read it back.
void writeCompactBoard(std::ostream& os, const CompactBoard& board);

// The stored form of a move:
//   bits 0-7   origin square minus one (file * 16 + rank), 0 for a drop
//   bits 8-15  destination square minus one
//   bit  19    promotion
//   bits 20-23 captured Ptype
//   bits 24-31 PtypeO of the moved piece after the move, as in the Move word
// The Move word 0 is stored as 0. A word without a destination (a pass, MOVE_INVALID) has no
// stored form: std::invalid_argument.
std::int32_t moveToBookMoveWord(Move move);

// Builds a weighted book from move lists: states are positions, found again by their compact
// board whichever order of moves reaches them, and each move record carries a weight. The
// result is written in the layout WeightedBook reads. The book's own data files come from
// elsewhere; this writer serves tests, fixtures and small hand-made books.
class WeightedBookBuilder {
 public:
  // A book whose start state is the given position (the standard initial position by default).
  explicit WeightedBookBuilder(const state::SimpleState& start = state::SimpleState(state::HIRATE));

  int startState() const { return 0; }
  int stateCount() const { return static_cast<int>(states_.size()); }
  int moveCount() const;
  const state::SimpleState& position(int state) const;
  const std::vector<BookMove>& moves(int state) const;

  // Plays the move in the state's position and records it with its weight; returns the state
  // it leads to, new or found by its board. A move the position does not allow throws
  // std::invalid_argument; a move the state already has gets the new weight.
  int addMove(int from, Move move, int weight);
  // The same with the move in USI text ("7g7f", "P*5e", "8h2b+").
  int addUsiMove(int from, const std::string& usiMove, int weight);
  // Follows a line from the start state: blank-separated USI moves, each optionally followed
  // by ":weight" (1 when the move is new and no weight is given; a known move keeps its weight
  // unless one is given). Returns the last state reached.
  int addUsiLine(const std::string& line);
  // Records a move to an existing state without playing it, for books that must hold records a
  // position does not allow (an illegal book move, a move word of 0, a link the writer cannot
  // derive). Any state indices in range.
  void addRecord(int from, Move move, int to, int weight);
  // The two counts a state record keeps beside its moves.
  void setCounts(int state, int first, int second);

  void write(std::ostream& os) const;
  // Writes the book to a file; a file that cannot be written throws std::runtime_error.
  void writeFile(const std::string& fileName) const;

 private:
  struct State {
    state::SimpleState position;
    std::vector<BookMove> moves;
    std::int32_t first_count = 0;
    std::int32_t second_count = 0;
  };

  void checkState(int state, const char* operation) const;
  int stateOf(const state::SimpleState& position);

  std::vector<State> states_;
  std::map<CompactBoard, int> index_;
};

}  // namespace zuk::game_playing

#endif

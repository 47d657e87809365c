/*
 * Builds a weighted opening book in memory and writes it as big-endian 32-bit words. States are
 * positions found again through a CompactBoard map, so two move orders that reach the same board
 * share one state index. addMove plays and checks each move before recording it; addRecord stores
 * a record without playing it. write emits, in order, a header, one four-word record per state,
 * every move record in state order, and finally each state's board. The move offsets in the state
 * records match the move records only because both loops walk states_ in the same order.
 */
#include "game/book_writer.h"

#include "game/game_state.h"
#include "record/usi.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zuk::game_playing {

// Converting to unsigned first keeps the shifts defined for negative values: -1 writes ff ff ff
// ff, and 0x01020304 writes 01 02 03 04.
void writeIntBigEndian(std::ostream& os, std::int32_t value) {
  const std::uint32_t v = static_cast<std::uint32_t>(value);
  const char bytes[4] = {static_cast<char>((v >> 24) & 0xff), static_cast<char>((v >> 16) & 0xff),
                         static_cast<char>((v >> 8) & 0xff), static_cast<char>(v & 0xff)};
  os.write(bytes, 4);
}

// The size check comes before any write, so a bad board leaves nothing in the stream; 40 piece
// words plus the turn make 164 bytes.
void writeCompactBoard(std::ostream& os, const CompactBoard& board) {
  if (board.pieces().size() != CompactBoard::PIECE_COUNT)
    throw std::invalid_argument("writeCompactBoard: the board holds " + std::to_string(board.pieces().size()) +
                                " pieces, not 40");
  for (const std::int32_t word : board.pieces()) writeIntBigEndian(os, word);
  writeIntBigEndian(os, board.turn());
}

std::int32_t moveToBookMoveWord(Move move) {
  // Word 0 is handled before the isNormal test, so it gets a stored form even though it names no
  // move.
  if (move.intValue() == 0) return 0;
  if (!move.isNormal()) throw std::invalid_argument("moveToBookMoveWord: a book holds no such move");
  const std::uint32_t m = move.uintValue();
  // Shown by the shifts: the Move word holds the origin in bits 8-15 and the destination in bits
  // 0-7. The stored word swaps them, each minus one: origin 0x77 and destination 0x76 give low
  // bits 0x7576. Move bit 23 goes to bit 19, and Move bits 16-19 go to bits 20-23.
  const std::uint32_t from = (m >> 8) & 0xff;
  const std::uint32_t to = m & 0xff;
  std::uint32_t word = m & 0xff000000u;
  word |= ((m >> 23) & 1u) << 19;
  word |= ((m >> 16) & 15u) << 20;
  word |= (to - 1u) << 8;
  word |= from == 0 ? 0u : from - 1u;
  return static_cast<std::int32_t>(word);
}

// --- WeightedBookBuilder -----------------------------------------------------------------------

WeightedBookBuilder::WeightedBookBuilder(const state::SimpleState& start) { stateOf(start); }

int WeightedBookBuilder::moveCount() const {
  int count = 0;
  for (const State& state : states_) count += static_cast<int>(state.moves.size());
  return count;
}

void WeightedBookBuilder::checkState(int state, const char* operation) const {
  if (state < 0 || state >= stateCount())
    throw std::out_of_range(std::string("WeightedBookBuilder::") + operation + ": no state " + std::to_string(state));
}

const state::SimpleState& WeightedBookBuilder::position(int state) const {
  checkState(state, "position");
  return states_[state].position;
}

const std::vector<BookMove>& WeightedBookBuilder::moves(int state) const {
  checkState(state, "moves");
  return states_[state].moves;
}

// A new state's index is its slot in states_, since it is pushed at the end; the map then records
// that index under the board.
int WeightedBookBuilder::stateOf(const state::SimpleState& position) {
  const CompactBoard board(position);
  const auto found = index_.find(board);
  if (found != index_.end()) return found->second;
  const int index = stateCount();
  states_.push_back(State{position, {}, 0, 0});
  index_.emplace(board, index);
  return index;
}

int WeightedBookBuilder::addMove(int from, Move move, int weight) {
  checkState(from, "addMove");
  // This is a copy and not a reference into states_, because stateOf may push_back and reallocate
  // the vector.
  state::SimpleState next = states_[from].position;
  {
    const GameState game(next);
    if (game.isIllegal(move) != GameState::LEGAL) {
      std::ostringstream text;
      text << "WeightedBookBuilder::addMove: not a legal move in state " << from << ": " << move;
      throw std::invalid_argument(text.str());
    }
  }
  next.makeMove(move);
  const int to = stateOf(next);
  // For a known move only the weight changes. It returns the stored link, which can differ from
  // `to` when the record came from addRecord.
  for (BookMove& record : states_[from].moves) {
    if (record.move == move) {
      record.weight = weight;
      return record.next_state;
    }
  }
  states_[from].moves.push_back(BookMove{move, to, weight});
  return to;
}

int WeightedBookBuilder::addUsiMove(int from, const std::string& usiMove, int weight) {
  checkState(from, "addUsiMove");
  return addMove(from, record::usi::strToMove(usiMove, states_[from].position), weight);
}

// Example: "7g7f 3c3d:4" plays 7g7f with weight 1, or with its existing weight if already
// recorded, then 3c3d with weight 4. A word without a colon is taken whole, since substr(0, npos)
// is the full word; a non-numeric weight makes std::stoi throw.
int WeightedBookBuilder::addUsiLine(const std::string& line) {
  std::istringstream words(line);
  int state = startState();
  for (std::string word; words >> word;) {
    const std::size_t colon = word.find(':');
    const std::string text = word.substr(0, colon);
    const Move move = record::usi::strToMove(text, states_[state].position);
    int weight = 1;
    if (colon != std::string::npos) {
      weight = std::stoi(word.substr(colon + 1));
    } else {
      for (const BookMove& record : states_[state].moves)
        if (record.move == move) weight = record.weight;
    }
    state = addMove(state, move, weight);
  }
  return state;
}

void WeightedBookBuilder::addRecord(int from, Move move, int to, int weight) {
  checkState(from, "addRecord");
  checkState(to, "addRecord");
  // The result is discarded and the call is kept only for its throw. Records are not merged, so
  // repeating a move adds a second record.
  moveToBookMoveWord(move);  // refuses words without a stored form
  states_[from].moves.push_back(BookMove{move, to, weight});
}

void WeightedBookBuilder::setCounts(int state, int first, int second) {
  checkState(state, "setCounts");
  states_[state].first_count = first;
  states_[state].second_count = second;
}

void WeightedBookBuilder::write(std::ostream& os) const {
  // The header is a leading 0, the state count, the move count, then the start state.
  writeIntBigEndian(os, 0);
  writeIntBigEndian(os, stateCount());
  writeIntBigEndian(os, moveCount());
  writeIntBigEndian(os, startState());
  int first = 0;
  for (const State& state : states_) {
    // `first` is the running offset of a state's first move record. States with 2, 0 and 3 moves
    // get offsets 0, 2 and 2.
    writeIntBigEndian(os, first);
    writeIntBigEndian(os, static_cast<std::int32_t>(state.moves.size()));
    writeIntBigEndian(os, state.first_count);
    writeIntBigEndian(os, state.second_count);
    first += static_cast<int>(state.moves.size());
  }
  for (const State& state : states_) {
    for (const BookMove& record : state.moves) {
      writeIntBigEndian(os, moveToBookMoveWord(record.move));
      writeIntBigEndian(os, record.next_state);
      writeIntBigEndian(os, record.weight);
    }
  }
  // Boards follow state order, so board i belongs to state i.
  for (const State& state : states_) writeCompactBoard(os, CompactBoard(state.position));
}

void WeightedBookBuilder::writeFile(const std::string& fileName) const {
  std::ofstream os(fileName, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!os) throw std::runtime_error("WeightedBookBuilder: cannot write " + fileName);
  write(os);
  os.flush();
  // The second check after the flush catches write failures that the stream recorded while
  // writing.
  if (!os) throw std::runtime_error("WeightedBookBuilder: cannot write " + fileName);
}

}  // namespace zuk::game_playing

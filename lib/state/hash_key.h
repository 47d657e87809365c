#ifndef ZUK_STATE_HASH_KEY_H
#define ZUK_STATE_HASH_KEY_H

#include "core/hash_random_table.h"
#include "core/move.h"
#include "core/piece_stand.h"
#include "core/player.h"

#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuk::state {
class SimpleState;
}  // namespace zuk::state

namespace zuk::hash {

// The board part of a position key: 128 bits of Zobrist code, with the side to move in bit 0 of
// word 0 (0 BLACK, 1 WHITE). The random summands all have that bit clear, so sums of them never
// carry into or borrow from it.
class BoardKey {
 public:
  static constexpr int SIZE = 4;

  constexpr BoardKey() : words_{0, 0, 0, 0} {}
  constexpr BoardKey(std::uint32_t w0, std::uint32_t w1, std::uint32_t w2, std::uint32_t w3) : words_{w0, w1, w2, w3} {}

  constexpr int size() const { return SIZE; }
  constexpr std::uint32_t operator[](int i) const { return words_[i]; }
  constexpr std::uint32_t& operator[](int i) { return words_[i]; }
  constexpr bool operator==(const BoardKey&) const = default;

 private:
  std::uint32_t words_[SIZE];
};

// The identity of a position in the search tables and the repetition counter: the board code
// plus BLACK's hand stored exactly (word 4, a PieceStand word). WHITE's hand follows from the
// board and BLACK's hand, since the number of pieces of each kind is fixed. Keeping the hand
// exact means keys of positions that differ only in the hands never collide, and the checkmate
// searches can compare hands of one board with PieceStand::dominates on word 4.
//
// Keys are computed once from a position (fromState) and then moved along with the game by
// adding and subtracting table entries: two entries per move, four for a capture, no look at the
// board.
class HashKey {
 public:
  static constexpr int SIZE = 5;

  constexpr HashKey() : board_(), blackStand_(0) {}
  constexpr HashKey(const BoardKey& board, std::uint32_t blackStand) : board_(board), blackStand_(blackStand) {}

  // The full key of a position.
  static HashKey fromState(const state::SimpleState& state);
  // Reads the writeText form from a string; throws std::invalid_argument when five numbers
  // cannot be read.
  static HashKey fromString(const std::string& text);

  // The key after move (a move of the side to move in the key's position, or a pass).
  HashKey computeHashWithMove(Move move) const {
    HashKey result = *this;
    if (!move.isPass()) {
      if (move.isCapture()) {
        result.sub(HashRandomTable::entry(move.to(), move.capturePtypeO()));
        result.add(HashRandomTable::entry(Position::STAND(), capturedInHand(move)));
      }
      result.sub(HashRandomTable::entry(move.from(), move.oldPtypeO()));
      result.add(HashRandomTable::entry(move.to(), move.ptypeO()));
    }
    result.flipTurn();
    return result;
  }
  // The same, out of line: the form the searches call.
  HashKey newHashWithMove(Move move) const;
  // The key before move, given the key after it: the exact inverse of newHashWithMove.
  HashKey computeHashBeforeMove(Move move) const;

  Player turn() const { return static_cast<Player>(-static_cast<int>(board_[0] & 1)); }
  bool isTurnOf(Player p) const { return static_cast<int>(p) + static_cast<int>(board_[0] & 1) == 0; }
  void flipTurn() { board_[0] ^= 1u; }
  void setTurn(Player p) { board_[0] = (board_[0] & ~1u) | static_cast<std::uint32_t>(-static_cast<int>(p)); }

  PieceStand blackStand() const { return PieceStand(blackStand_); }
  void setBlackStand(PieceStand stand) { blackStand_ = stand.getFlags(); }

  const BoardKey& boardKey() const { return board_; }
  // Board words 0..3.
  std::uint32_t operator[](int i) const { return board_[i]; }
  std::uint32_t& operator[](int i) { return board_[i]; }
  // Same board code and side to move; the hands are not compared.
  bool isSameBoard(const HashKey& other) const { return board_ == other.board_; }

  // Word-wise arithmetic modulo 2^32 over all five words.
  HashKey& add(const HashRandomEntry& e) {
    for (int i = 0; i < BoardKey::SIZE; ++i) board_[i] += e.words[i];
    blackStand_ += e.words[4];
    return *this;
  }
  HashKey& sub(const HashRandomEntry& e) {
    for (int i = 0; i < BoardKey::SIZE; ++i) board_[i] -= e.words[i];
    blackStand_ -= e.words[4];
    return *this;
  }
  HashKey& operator+=(const HashKey& o) {
    for (int i = 0; i < BoardKey::SIZE; ++i) board_[i] += o.board_[i];
    blackStand_ += o.blackStand_;
    return *this;
  }
  HashKey& operator-=(const HashKey& o) {
    for (int i = 0; i < BoardKey::SIZE; ++i) board_[i] -= o.board_[i];
    blackStand_ -= o.blackStand_;
    return *this;
  }
  HashKey operator+(const HashKey& o) const { return HashKey(*this) += o; }
  HashKey operator-(const HashKey& o) const { return HashKey(*this) -= o; }
  HashKey& operator+=(const HashRandomEntry& e) { return add(e); }
  HashKey& operator-=(const HashRandomEntry& e) { return sub(e); }

  constexpr bool operator==(const HashKey&) const = default;

  // "(stand ...)" then ":" and each board word as 8 hex digits, then a final ":".
  std::ostream& print(std::ostream& os) const;
  // Word 4, then words 0..3, as unsigned decimals separated by single blanks.
  std::ostream& writeText(std::ostream& os) const;
  // The inverse of writeText.
  std::istream& readText(std::istream& is);

 private:
  // The captured piece as it enters the mover's hand: basic type, owned by the mover.
  static PtypeO capturedInHand(Move move) { return newPtypeO(move.player(), unpromote(move.capturePtype())); }

  BoardKey board_;
  std::uint32_t blackStand_;
};

std::ostream& operator<<(std::ostream& os, const HashKey& key);

// Every key in the print form, one per line, on the error stream.
void printHashKeyVector(const std::vector<HashKey>& keys);

// Thrown when the move stored for a key does not fit the position at hand, which proves that
// two positions share the key.
class HashCollision : public std::runtime_error {
 public:
  HashCollision() : std::runtime_error("hash collision") {}
};

}  // namespace zuk::hash

#endif

#include "state/hash_key.h"

#include "state/simple_state.h"

#include <iomanip>
#include <iostream>
#include <sstream>

namespace zuk::hash {

HashKey HashKey::fromState(const state::SimpleState& state) {
  HashKey key;
  // Unused slots hold PIECE_EMPTY, whose entry (square 0, PtypeO 0) is zero; pieces in hand use
  // square 0 and so only touch word 4, and only for BLACK's basic types.
  for (int number = 0; number < Piece::SIZE; ++number) {
    const Piece piece = state.pieceWord(number);
    key.add(HashRandomTable::entry(piece.square(), piece.ptypeO()));
  }
  key.setTurn(state.turn());
  return key;
}

HashKey HashKey::newHashWithMove(Move move) const { return computeHashWithMove(move); }

HashKey HashKey::computeHashBeforeMove(Move move) const {
  HashKey result = *this;
  if (!move.isPass()) {
    if (move.isCapture()) {
      result.add(HashRandomTable::entry(move.to(), move.capturePtypeO()));
      result.sub(HashRandomTable::entry(Position::STAND(), capturedInHand(move)));
    }
    result.add(HashRandomTable::entry(move.from(), move.oldPtypeO()));
    result.sub(HashRandomTable::entry(move.to(), move.ptypeO()));
  }
  result.flipTurn();
  return result;
}

std::ostream& HashKey::print(std::ostream& os) const {
  blackStand().print(os);
  const char fill = os.fill('0');
  os << std::hex;
  for (int i = 0; i < BoardKey::SIZE; ++i) os << ':' << std::setw(8) << board_[i];
  os << ':';
  os << std::dec;
  os.fill(fill);
  return os;
}

std::ostream& HashKey::writeText(std::ostream& os) const {
  return os << blackStand_ << ' ' << board_[0] << ' ' << board_[1] << ' ' << board_[2] << ' ' << board_[3];
}

std::istream& HashKey::readText(std::istream& is) {
  return is >> blackStand_ >> board_[0] >> board_[1] >> board_[2] >> board_[3];
}

HashKey HashKey::fromString(const std::string& text) {
  std::istringstream is(text);
  HashKey key;
  // A key that silently reads as zero would match the wrong table entries.
  if (!key.readText(is)) throw std::invalid_argument("bad hash key text: " + text);
  return key;
}

std::ostream& operator<<(std::ostream& os, const HashKey& key) { return key.print(os); }

void printHashKeyVector(const std::vector<HashKey>& keys) {
  for (const HashKey& key : keys) key.print(std::cerr) << std::endl;
}

}  // namespace zuk::hash

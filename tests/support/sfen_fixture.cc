#include "support/sfen_fixture.h"

#include <cctype>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace zuk::test {
namespace {

Ptype ptypeOfLetter(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'K': return KING;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'G': return GOLD;
    case 'S': return SILVER;
    case 'N': return KNIGHT;
    case 'L': return LANCE;
    case 'P': return PAWN;
    default: throw std::invalid_argument(std::string("bad sfen piece ") + c);
  }
}

Player ownerOfLetter(char c) { return std::isupper(static_cast<unsigned char>(c)) ? BLACK : WHITE; }

void placeBoard(state::SimpleState& s, const std::string& board) {
  int x = 9, y = 1;
  bool promoted = false;
  for (char c : board) {
    if (c == '/') {
      if (x != 0) throw std::invalid_argument("short sfen row " + board);
      x = 9;
      ++y;
    } else if (c == '+') {
      promoted = true;
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      x -= c - '0';
    } else {
      if (x < 1 || y > 9) throw std::invalid_argument("sfen board overflows " + board);
      const Ptype t = ptypeOfLetter(c);
      s.setPiece(ownerOfLetter(c), Position(x, y), promoted ? promote(t) : t);
      promoted = false;
      --x;
    }
  }
  if (x != 0 || y != 9) throw std::invalid_argument("sfen board is not 9x9 " + board);
}

void placeHands(state::SimpleState& s, const std::string& hands) {
  if (hands == "-") return;
  int count = 0;
  for (char c : hands) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      count = count * 10 + (c - '0');
      continue;
    }
    const int n = count == 0 ? 1 : count;
    for (int i = 0; i < n; ++i) s.setPiece(ownerOfLetter(c), Position::STAND(), ptypeOfLetter(c));
    count = 0;
  }
}

state::SimpleState build(const std::string& sfen, std::optional<Player> restTo) {
  if (sfen == "startpos") return state::SimpleState(state::HIRATE);
  std::istringstream is(sfen);
  std::string board, side, hands;
  is >> board;
  if (board == "sfen") is >> board;
  is >> side >> hands;
  if (side != "b" && side != "w") throw std::invalid_argument("bad sfen side " + sfen);
  state::SimpleState s;
  placeBoard(s, board);
  placeHands(s, hands);
  if (restTo) s.putRemainingPiecesInHand(*restTo);
  s.recomputeHandsAndPawnFiles();
  s.setTurn(side == "b" ? BLACK : WHITE);
  return s;
}

}  // namespace

state::SimpleState stateFromSfen(const std::string& sfen) { return build(sfen, std::nullopt); }

state::SimpleState stateFromSfen(const std::string& sfen, Player restTo) { return build(sfen, restTo); }

}  // namespace zuk::test

/*
 * Turns the compact text of the generator test tables into positions and moves, and prints moves
 * back in the same text. positionFromPieces and movesFromText each split their text on whitespace,
 * turn each word into one piece or one move, and throw std::invalid_argument on a malformed word.
 * movesFromText needs the position first, because it reads the moved and captured types from the
 * board. movesToText is used on both sides of a comparison, so its trailing space after each move
 * never causes a mismatch, and an empty list prints as "".
 */
#include "move_generation/generator_fixture.h"

#include <cctype>
#include <sstream>
#include <stdexcept>

namespace zuk::test {
namespace {

Ptype dropLetter(char c) {
  switch (c) {
    case 'P': return PAWN;
    case 'L': return LANCE;
    case 'N': return KNIGHT;
    case 'S': return SILVER;
    case 'G': return GOLD;
    case 'B': return BISHOP;
    case 'R': return ROOK;
    // Kings are never dropped, so K is refused here; pieceLetter accepts it before falling back to
    // this table.
    default: throw std::invalid_argument(std::string("bad drop letter ") + c);
  }
}

Position squareOf(char file, char rank) {
  if (file < '1' || file > '9' || rank < '1' || rank > '9') throw std::invalid_argument("bad square");
  return Position(file - '0', rank - '0');
}

Move moveFromWord(const state::SimpleState& s, Player player, const std::string& word) {
  // A drop is the only four-character word with '*' second, e.g. "P*55"; only drops take their
  // owner from player, while board moves take it from the moving piece.
  if (word.size() == 4 && word[1] == '*') return Move(squareOf(word[2], word[3]), dropLetter(word[0]), player);
  if (word.size() != 4 && !(word.size() == 5 && word[4] == '+')) throw std::invalid_argument("bad move " + word);
  const Position from = squareOf(word[0], word[1]);
  const Position to = squareOf(word[2], word[3]);
  const Piece mover = s.boardWord(from);
  if (!mover.isPiece()) throw std::invalid_argument("no piece on the origin of " + word);
  // A fifth character can only be '+', as checked above, so for "5751+" the promoted type is
  // recorded as the moved type.
  const bool promotion = word.size() == 5;
  const Piece target = s.boardWord(to);
  const Ptype captured = target.isPiece() ? target.ptype() : PTYPE_EMPTY;
  return Move(from, to, promotion ? promote(mover.ptype()) : mover.ptype(), captured, promotion, mover.owner());
}

Ptype pieceLetter(char c) {
  switch (std::toupper(static_cast<unsigned char>(c))) {
    case 'K': return KING;
    default: return dropLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
}

}  // namespace

state::SimpleState positionFromPieces(const std::string& pieces, Player turn) {
  state::SimpleState s;
  std::istringstream is(pieces);
  std::string word;
  while (is >> word) {
    const bool promoted = word[0] == '+';
    const std::string rest = promoted ? word.substr(1) : word;
    if (rest.size() != 2 && rest.size() != 3) throw std::invalid_argument("bad piece " + word);
    const char letter = rest[0];
    const Player owner = std::isupper(static_cast<unsigned char>(letter)) ? BLACK : WHITE;
    const Ptype basic = pieceLetter(letter);
    const Ptype ptype = promoted ? promote(basic) : basic;
    // A hand piece is a bare letter followed by '*', e.g. "P*"; any other two-character word then
    // fails the size check below.
    if (rest == std::string(1, letter) + "*") {
      s.setPiece(owner, Position::STAND(), ptype);
    } else {
      if (rest.size() != 3) throw std::invalid_argument("bad piece " + word);
      s.setPiece(owner, squareOf(rest[1], rest[2]), ptype);
    }
  }
  s.recomputeHandsAndPawnFiles();
  s.setTurn(turn);
  return s;
}

std::vector<Move> movesFromText(const state::SimpleState& s, Player player, const std::string& text) {
  std::vector<Move> moves;
  std::istringstream is(text);
  std::string word;
  while (is >> word) moves.push_back(moveFromWord(s, player, word));
  return moves;
}

std::string movesToText(const std::vector<Move>& moves) {
  static const char letters[] = ".........GPLNSBR";
  std::ostringstream os;
  for (const Move m : moves) {
    if (m.isDrop()) {
      os << letters[m.ptype()] << '*' << m.to().x() << m.to().y() << ' ';
    } else {
      os << m.from().x() << m.from().y() << m.to().x() << m.to().y() << (m.isPromotion() ? "+" : "") << ' ';
    }
  }
  return os.str();
}

}  // namespace zuk::test

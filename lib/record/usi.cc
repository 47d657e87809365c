#include "record/usi.h"

#include "core/shown_words.h"
#include "record/piece_placement.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <sstream>

namespace zuk::record::usi {
namespace {

// Letters and digits of the C locale only: bytes above 127 are neither, whatever the locale.
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A word of the text as a message names it: the text comes from outside (a GUI, a file), and a
// message may reach a terminal or a GUI's log, and is read through what(), which ends at a NUL.
std::string shown(const std::string& word) { return misc::shownWords(word); }

ParseError refusedWord(const std::string& word) { return ParseError(shown(word)); }

// A file digit and a rank letter.
bool isSquareText(char file, char rank) { return file >= '1' && file <= '9' && rank >= 'a' && rank <= 'i'; }

// No kind of piece has more than 18 in a set, so a larger count can only be refused; stopping
// there also keeps the count from overflowing.
constexpr int MAX_HAND_COUNT = 18;

void placePiece(state::SimpleState& position, Player owner, Position square, Ptype ptype, const std::string& field) {
  if (const char* problem = placementProblem(position, owner, square, ptype))
    throw ParseError(std::string("usi: ") + problem + ": " + shown(field));
  position.setPiece(owner, square, ptype);
}

// SFEN hands: "-", or pieces, each letter with its count before it when it is more than one
// ("2P", "10p"). A count that does not start with 1 to 9, or that no piece letter follows
// ("P2", "2"), is no SFEN and is refused with the reason.
void parseHands(const std::string& hands, state::SimpleState& position) {
  if (hands == "-") return;
  int count = 0;
  bool counting = false;
  for (char c : hands) {
    if (isLetter(c)) {
      const PtypeO v = charToPtypeO(c);
      for (int i = 0; i < std::max(1, count); ++i)
        placePiece(position, getOwner(v), Position::STAND(), getPtype(v), hands);
      count = 0;
      counting = false;
    } else if (isDigit(c)) {
      if (!counting && c == '0') throw refusedWord(hands);
      count = count * 10 + (c - '0');
      counting = true;
      if (count > MAX_HAND_COUNT) throw ParseError("usi: too many pieces of a kind: " + shown(hands));
    } else {
      throw refusedWord(hands);
    }
  }
  if (counting) throw ParseError("usi: a count in hand without its piece after it: " + shown(hands));
}

bool isInteger(const std::string& word) {
  const std::size_t start = word[0] == '+' || word[0] == '-' ? 1 : 0;
  return word.size() > start && std::all_of(word.begin() + start, word.end(), isDigit);
}

[[noreturn]] void refuseMove(const std::string& text, const std::string& reason) {
  throw ParseError("usi: illegal move " + shown(text) + " (" + reason + ")");
}

bool leavesKingAttacked(const state::SimpleState& position, Move move) {
  const Player mover = position.turn();
  state::SimpleState after = position;
  after.makeMove(move);
  const Position king = after.kingSquareOf(mover);
  // Problems may leave a side without a king; it cannot be attacked then.
  if (king.isPieceStand()) return false;
  return state::NumEffectState(after).hasEffectAt(alt(mover), king);
}

// A move from a peer is played only when it is a move of the side to move that the position
// allows: otherwise the one-way moves would take a piece from an empty square or a hand that
// does not hold it, and the position would no longer describe any game.
Move checkedMove(const std::string& text, const state::SimpleState& position) {
  if (text.size() < 4) refuseMove(text, "too short");
  // The squares are judged here, so that a word that is no move ("moves", "extra") is named whole,
  // with the letters that are no square as the reason.
  const auto checkSquare = [&](std::size_t at) {
    if (!isSquareText(text[at], text[at + 1])) refuseMove(text, shown(text.substr(at, 2)) + " is not a square");
  };
  if (text[1] != '*') checkSquare(0);
  checkSquare(2);
  const Move move = strToMove(text, position);
  const Player turn = position.turn();
  if (move.isDrop()) {
    const Ptype t = move.ptype();
    if (ptypeToChar(t) == '!') refuseMove(text, "not a piece to drop");
    if (position.handCount(turn, t) == 0) refuseMove(text, "no such piece in hand");
  } else {
    if (!position.boardWord(move.from()).isPlayerPiece(turn)) refuseMove(text, "no piece of the side to move there");
    if (move.capturePtype() == KING) refuseMove(text, "captures a king");
  }
  if (!position.isValidMove(move, false)) refuseMove(text, "not a valid move in the position");
  if (leavesKingAttacked(position, move)) refuseMove(text, "leaves the king in check");
  return move;
}

}  // namespace

void parse(const std::string& text, state::SimpleState& position, std::vector<Move>& moves) {
  moves.clear();
  std::istringstream is(text);
  std::string word;
  is >> word;
  if (word == "startpos") {
    position.setUpHandicap(state::HIRATE);
    if (!(is >> word)) return;
  } else if (word == "sfen") {
    std::string board, side, hands;
    if (!(is >> board)) throw ParseError("usi: sfen without board");
    parseBoard(board, position);
    if (!(is >> side)) throw ParseError("usi: sfen without side to move");
    if (side == "b")
      position.setTurn(BLACK);
    else if (side == "w")
      position.setTurn(WHITE);
    else
      throw refusedWord(side);
    if (!(is >> hands)) throw ParseError("usi: sfen without hands");
    parseHands(hands, position);
    position.recomputeHandsAndPawnFiles();
    // The move number is optional: a text without it may go on with "moves" at once.
    if (!(is >> word)) return;
    if (isInteger(word) && !(is >> word)) return;
  } else {
    throw refusedWord(word);
  }

  if (word != "moves") throw refusedWord(word);
  state::SimpleState scratch = position;
  while (is >> word) {
    const Move move = checkedMove(word, scratch);
    moves.push_back(move);
    scratch.makeMove(move);
  }
}

void parse(const std::string& text, state::SimpleState& position) {
  std::vector<Move> moves;
  parse(text, position, moves);
  for (Move move : moves) position.makeMove(move);
}

void parseBoard(const std::string& board, state::SimpleState& position) {
  if (board.empty()) throw refusedWord(board);
  position.clear();
  int x = 9, y = 1;
  for (std::size_t i = 0; i < board.size(); ++i) {
    const char c = board[i];
    if (isLetter(c)) {
      if (x == 0) throw refusedWord(board);
      const PtypeO v = charToPtypeO(c);
      placePiece(position, getOwner(v), Position(x, y), getPtype(v), board);
      --x;
    } else if (c == '+') {
      if (i + 1 >= board.size() || !isLetter(board[i + 1])) throw refusedWord(board);
      const PtypeO v = charToPtypeO(board[++i]);
      const Ptype t = getPtype(v);
      if (t == KING || t == GOLD || x == 0) throw refusedWord(board);
      placePiece(position, getOwner(v), Position(x, y), promote(t), board);
      --x;
    } else if (c == '/') {
      if (x != 0 || y == 9) throw refusedWord(board);
      ++y;
      x = 9;
    } else if (isDigit(c)) {
      x -= c - '0';
      if (c == '0' || x < 0) throw refusedWord(board);
    } else {
      throw ParseError("usi: unknown input " + shown(std::string(1, c)));
    }
  }
}

PtypeO charToPtypeO(char c) {
  const Ptype t = charToPtype(toUpper(c));
  if (t == PTYPE_EMPTY) throw ParseError("Invalid piece character: " + shown(std::string(1, c)));
  return isUpper(c) ? newPtypeO(BLACK, t) : newPtypeO(WHITE, t);
}

Ptype charToPtype(char c) {
  switch (c) {
    case 'K': return KING;
    case 'R': return ROOK;
    case 'B': return BISHOP;
    case 'G': return GOLD;
    case 'S': return SILVER;
    case 'N': return KNIGHT;
    case 'L': return LANCE;
    case 'P': return PAWN;
    default: return PTYPE_EMPTY;
  }
}

char ptypeToChar(Ptype t) {
  switch (t) {
    case GOLD: return 'G';
    case PAWN: return 'P';
    case LANCE: return 'L';
    case KNIGHT: return 'N';
    case SILVER: return 'S';
    case BISHOP: return 'B';
    case ROOK: return 'R';
    default: return '!';
  }
}

Position strToPosition(const std::string& text) {
  const char file = text.at(0), rank = text.at(1);
  // Any other character would make a square outside the board from the formula below.
  if (!isSquareText(file, rank)) throw ParseError("usi: not a square " + shown(text));
  return Position::makeDirect(16 * file + rank - 863);
}

std::string positionToStr(Position square) {
  return {static_cast<char>('0' + square.x()), static_cast<char>('a' + square.y() - 1)};
}

Move strToMove(const std::string& text, const state::SimpleState& position) {
  // Fewer than two characters is the standard library's out-of-range error, as for any reader
  // that indexes the text; two or three are a malformed move.
  (void)text.at(1);
  if (text.size() < 4) throw ParseError("usi: move text too short " + shown(text));
  const Position to = strToPosition(text.substr(2, 2));
  const Player turn = position.turn();
  if (text[1] == '*') return Move(to, charToPtype(text[0]), turn);

  const Position from = strToPosition(text.substr(0, 2));
  Ptype ptype = position.boardWord(from).ptype();
  const Ptype captured = position.boardWord(to).ptype();
  // Any fifth character marks a promotion; peers write "+".
  const bool promotion = text.size() > 4;
  if (promotion) ptype = promote(ptype);
  return Move(from, to, ptype, captured, promotion, turn);
}

std::string moveToStr(Move move) {
  if (move.isPass()) return "pass";
  if (move == MOVE_DECLARE_WIN) return "win";
  if (move.to().isPieceStand()) return "resign";
  return normalMoveToStr(move);
}

std::string normalMoveToStr(Move move) {
  if (!move.from().isPieceStand())
    return positionToStr(move.from()) + positionToStr(move.to()) + (move.isPromotion() ? "+" : "");
  return std::string(1, ptypeToChar(move.ptype())) + "*" + positionToStr(move.to());
}

std::string annotatedMoveToStr(Move move) {
  const std::uint32_t word = move.uintValue();
  if (word >= 1 && word <= 512) return "resign";
  if (move.isPass()) return "pass";
  if (move.isDrop()) return normalMoveToStr(move);
  std::string text = positionToStr(move.from());
  if (move.isCapture()) text += "x";
  text += positionToStr(move.to());
  const Ptype t = move.ptype();
  const bool promotable = t == PAWN || t == LANCE || t == KNIGHT || t == SILVER || t == BISHOP || t == ROOK;
  const Player p = move.player();
  if (move.isPromotion())
    text += "+";
  else if (promotable && (move.from().isPromotionZone(p) || move.to().isPromotionZone(p)))
    text += "=";
  return text;
}

void escape(std::string& text) {
  std::replace(text.begin(), text.end(), '/', '_');
  std::replace(text.begin(), text.end(), '+', '@');
  std::replace(text.begin(), text.end(), ' ', '.');
}

void unescape(std::string& text) {
  std::replace(text.begin(), text.end(), '_', '/');
  std::replace(text.begin(), text.end(), '@', '+');
  std::replace(text.begin(), text.end(), '.', ' ');
}

}  // namespace zuk::record::usi

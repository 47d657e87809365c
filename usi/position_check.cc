#include "position_check.h"

#include "output.h"

#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/num_effect_state.h"

#include <sstream>
#include <vector>

namespace front_end {
namespace {

using zuk::Player;
using zuk::record::usi::ParseError;

// The board field of an SFEN text must describe the whole board: nine ranks of nine squares.
void checkWholeBoard(const std::string& text) {
  std::istringstream is(text);
  std::string word, board;
  if (!(is >> word) || word != "sfen" || !(is >> board)) return;
  int ranks = 1;
  int squares = 0;
  bool whole = true;
  for (char c : board) {
    if (c == '/') {
      whole = whole && squares == 9;
      ++ranks;
      squares = 0;
    } else if (c >= '1' && c <= '9') {
      squares += c - '0';
    } else if (c != '+') {
      ++squares;
    }
  }
  if (!whole || squares != 9 || ranks != 9)
    throw ParseError("usi: the board must have 9 ranks of 9 squares: " + shownInput(board));
}

// How many ranks from its own side's far end a piece of this kind must stay: it could never
// move again from nearer.
int ranksKeptFromTheEnd(zuk::Ptype type) {
  if (type == zuk::PAWN || type == zuk::LANCE) return 1;
  if (type == zuk::KNIGHT) return 2;
  return 0;
}

const char* pieceName(zuk::Ptype type) { return type == zuk::PAWN ? "pawn" : type == zuk::LANCE ? "lance" : "knight"; }

void checkPiecesCanMove(const zuk::state::SimpleState& state) {
  for (int number = 0; number < zuk::Piece::SIZE; ++number) {
    const zuk::Piece piece = state.pieceWord(number);
    if (!piece.isOnBoard()) continue;
    const int kept = ranksKeptFromTheEnd(piece.ptype());
    if (kept == 0) continue;
    const int rank = piece.square().y();
    // Ranks counted from the owner's far end: 1 is the last.
    const int fromEnd = piece.owner() == zuk::BLACK ? rank : 10 - rank;
    if (fromEnd <= kept)
      throw ParseError(std::string("usi: a ") + pieceName(piece.ptype()) + " on " +
                       zuk::record::usi::positionToStr(piece.square()) + " can never move again");
  }
}

void checkSideNotToMove(const zuk::state::NumEffectState& state) {
  const Player waiting = zuk::alt(state.turn());
  const zuk::Position king = state.kingSquareOf(waiting);
  if (king.isOnBoard() && state.hasEffectAt(state.turn(), king))
    throw ParseError("usi: the side not to move is in check");
}

bool isPawnDrop(zuk::Move move) { return move.isDrop() && move.ptype() == zuk::PAWN; }

// A pawn drop that mates: the opponent is in check and has no legal move.
bool mates(zuk::state::NumEffectState& state) {
  const Player defender = state.turn();
  const zuk::Position king = state.kingSquareOf(defender);
  if (!king.isOnBoard() || !state.hasEffectAt(zuk::alt(defender), king)) return false;
  zuk::move_generation::MoveVector replies;
  zuk::move_generation::generateLegalMoves(state, replies);
  return replies.empty();
}

void checkNoPawnDropMate(const UsiGameRecord& record) {
  zuk::state::NumEffectState state(record.initialState);
  for (zuk::Move move : record.moves) {
    state.makeMove(move);
    if (isPawnDrop(move) && mates(state))
      throw ParseError("usi: illegal move " + zuk::record::usi::moveToStr(move) + " (a pawn dropped to mate)");
  }
}

}  // namespace

std::string refusalReason(const std::string& text, const std::exception& failure) {
  std::istringstream is(text);
  std::vector<std::string> words;
  for (std::string word; is >> word;) words.push_back(word);
  if (words.empty()) return "nothing after position: startpos or sfen expected";
  const std::string& start = words[0];
  if (start != "startpos" && start != "sfen") return "\"" + shownInput(start) + "\" is neither startpos nor sfen";
  const std::string what = failure.what();
  // The board's own check, which counts unpromoted pawns per file and player.
  if (what == "2FU!") return "two unpromoted pawns of one player on one file";
  // A text that names its reason ("usi: ...", "Invalid piece character: x") is kept. Its maker
  // showed the outside words it quotes; shown again whole it stays as it is, and a failure of
  // another maker reaches the GUI shown too.
  if (what.find(": ") != std::string::npos) return shownInputWhole(what);
  // The parser names only the word it stopped at, shown as shownInput shows it.
  std::size_t at = 1;
  while (at < words.size() && shownInput(words[at]) != what) ++at;
  const std::string quoted = "\"" + shownInputWhole(what) + "\"";
  if (start == "sfen" && at == 1) return "the board " + quoted + " cannot be read";
  if (start == "sfen" && at == 2) return quoted + " is no side to move: b or w expected";
  if (start == "sfen" && at == 3) return "the pieces in hand " + quoted + " cannot be read";
  return quoted + " where moves was expected";
}

void checkReachable(const std::string& text, const UsiGameRecord& record) {
  checkWholeBoard(text);
  checkPiecesCanMove(record.initialState);
  checkSideNotToMove(zuk::state::NumEffectState(record.initialState));
  checkNoPawnDropMate(record);
}

}  // namespace front_end

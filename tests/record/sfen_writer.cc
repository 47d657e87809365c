/*
 * Writes the SFEN text of a SimpleState and checks positions that may hold fewer than forty
 * pieces. sfenOf walks ranks 1 to 9 and, within each rank, files 9 down to 1, writing empty
 * squares as a run count. It then adds the side to move, the hands (or "-") and a fixed move
 * number 1. isConsistentPart first compares each hand count with the pieces that are in use but
 * off the board. It then runs the full check on a completed copy.
 */
#include "record/sfen_writer.h"

namespace zuk::test {
namespace {

// Uppercase for BLACK, and lowercase for WHITE by shifting the letter.
char letterOf(Ptype basic, Player owner) {
  char c = '?';
  switch (basic) {
    case KING: c = 'K'; break;
    case ROOK: c = 'R'; break;
    case BISHOP: c = 'B'; break;
    case GOLD: c = 'G'; break;
    case SILVER: c = 'S'; break;
    case KNIGHT: c = 'N'; break;
    case LANCE: c = 'L'; break;
    case PAWN: c = 'P'; break;
    default: break;
  }
  return owner == BLACK ? c : static_cast<char>(c - 'A' + 'a');
}

}  // namespace

std::string sfenOf(const state::SimpleState& s) {
  std::string text;
  for (int y = 1; y <= 9; ++y) {
    if (y > 1) text += '/';
    int empty = 0;
    for (int x = 9; x >= 1; --x) {
      const Piece piece = s.boardWord(Position(x, y));
      if (!piece.isPiece()) {
        ++empty;
        continue;
      }
      // A rank has nine squares, so a run of empty squares always fits in one digit.
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      if (piece.isPromoted()) text += '+';
      text += letterOf(unpromote(piece.ptype()), piece.owner());
    }
    if (empty) text += static_cast<char>('0' + empty);
  }
  text += s.turn() == BLACK ? " b " : " w ";
  std::string hands;
  for (Player p : {BLACK, WHITE}) {
    for (Ptype t : {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN}) {
      const int n = s.handCount(p, t);
      // A count is written only above one: two pawns give "2P", one gives "P".
      if (n > 1) hands += std::to_string(n);
      if (n > 0) hands += letterOf(t, p);
    }
  }
  text += hands.empty() ? "-" : hands;
  return text + " 1";
}

bool isConsistentPart(const state::SimpleState& s) {
  // Hand counts are recounted below, so compare them with the pieces in hand first.
  for (Player p : {BLACK, WHITE}) {
    for (Ptype t : {ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN}) {
      int held = 0;
      for (int number = 0; number < Piece::SIZE; ++number) {
        const Piece piece = s.pieceWord(number);
        if (s.isPieceInUse(number) && !piece.isOnBoard() && piece.owner() == p && piece.ptype() == t) ++held;
      }
      if (held != s.handCount(p, t)) return false;
    }
  }
  // The caller's position stays untouched. BLACK takes every unused piece, so the copy reaches all
  // forty pieces that isConsistent(true) requires.
  state::SimpleState completed = s;
  completed.putRemainingPiecesInHand(BLACK);
  completed.recomputeHandsAndPawnFiles();
  return completed.isConsistent(true);
}

}  // namespace zuk::test

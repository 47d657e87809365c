/*
 * Plays a line on a copy of the position, checking each move against the full legal move list, and
 * counts the leading moves that pass. isMated gives the final test and also rejects a pawn drop
 * that mates.
 */
#include "checkmate/mating_line.h"

#include <algorithm>

#include "move_generation/all_moves.h"

namespace zuk::checkmate {

using state::NumEffectState;

namespace {

bool inCheck(const NumEffectState& state) {
  const Position king = state.kingSquareOf(state.turn());
  return king.isOnBoard() && state.hasEffectAt(alt(state.turn()), king);
}

bool isLegal(const NumEffectState& state, Move move) {
  move_generation::MoveVector moves;
  move_generation::generateAllLegalMoves(state, moves);
  return std::find(moves.begin(), moves.end(), move) != moves.end();
}

}  // namespace

bool isMated(const NumEffectState& state) {
  if (!inCheck(state)) return false;
  move_generation::MoveVector moves;
  move_generation::generateLegalMoves(state, moves);
  return moves.empty();
}

MatingLineCheck checkMatingLine(const NumEffectState& state, const std::vector<Move>& line) {
  MatingLineCheck check;
  // Without the defender's king on the board there is nothing to mate, and the result stays zero
  // with mates false.
  if (!state.kingSquareOf(alt(state.turn())).isOnBoard()) return check;
  const Player attacker = state.turn();
  NumEffectState position = state;
  for (const Move move : line) {
    if (!move.isNormal() || move.player() != position.turn() || !isLegal(position, move)) return check;
    position.makeMove(move);
    if (move.player() == attacker) {
      if (!inCheck(position)) return check;
      // A mating pawn drop ends the count before this move; for example, a line whose third move
      // is such a drop gives sound_moves 2 and mates false.
      if (move.isDrop() && move.ptype() == PAWN && isMated(position)) return check;
    }
    ++check.sound_moves;
  }
  check.mates = position.turn() != attacker && isMated(position);
  return check;
}

}  // namespace zuk::checkmate

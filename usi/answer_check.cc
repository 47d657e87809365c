/*
 * Checks a player's answer against the game before it goes out. Resignations pass as given; any
 * other move is tested for legality, or for a valid win declaration, and a failing one is reported
 * on standard error and replaced by the first legal move.
 */
#include "answer_check.h"

#include "output.h"

#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/position_classifiers.h"

#include <string>

namespace front_end {
namespace {

using zuk::Move;
using zuk::game_playing::GameState;
using zuk::game_playing::MoveWithComment;

// Anything that is neither a normal move, a pass nor the win declaration counts as a resignation;
// this includes MOVE_INVALID.
bool isResignation(Move move) { return !move.isNormal() && !move.isPass() && move != zuk::MOVE_DECLARE_WIN; }

// Why the answer cannot be played; empty when it can.
std::string faultOf(const GameState& game, Move move) {
  // A win declaration is judged by canDeclareWin on the current state, not by isIllegal.
  if (move == zuk::MOVE_DECLARE_WIN)
    return zuk::state::canDeclareWin(game.state()) ? "" : "declares a win the position does not give";
  if (move.isPass()) return "passes";
  switch (game.isIllegal(move)) {
    case GameState::LEGAL: return "";
    case GameState::PAWN_DROP_CHECKMATE: return "drops a pawn to mate";
    case GameState::KING_LEFT_IN_CHECK: return "leaves its king attacked";
    default: return "is not a move of the side to move";
  }
}

// Generated moves are filtered again through isIllegal, so the replacement passes the same test
// the answer failed. With no legal move the result is MOVE_INVALID, which isResignation treats as
// a resignation.
Move firstLegalMove(const GameState& game) {
  zuk::move_generation::MoveVector moves;
  zuk::move_generation::generateLegalMoves(game.state(), moves);
  for (Move move : moves)
    if (game.isIllegal(move) == GameState::LEGAL) return move;
  return zuk::MOVE_INVALID;
}

}  // namespace

MoveWithComment playableAnswer(const GameState& game, const MoveWithComment& answer) {
  if (isResignation(answer.move)) return answer;
  const std::string fault = faultOf(game, answer.move);
  if (fault.empty()) return answer;
  // What the search said of its move does not hold for another.
  const MoveWithComment replacement(firstLegalMove(game));
  writeError("the player's answer " + zuk::record::usi::moveToStr(answer.move) + " " + fault + ": playing " +
             zuk::record::usi::moveToStr(replacement.move) + " instead");
  return replacement;
}

}  // namespace front_end

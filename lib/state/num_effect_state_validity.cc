// The board test of move words on a NumEffectState. It runs the steps of the SimpleState test
// with the same diagnostics, except that whether the piece reaches the destination is one bit of
// the destination's attack set instead of a walk along the path. The searches test every table
// and killer move this way before trying it, so the quiet form stays constant-time.

#include "state/num_effect_state.h"

#include <iostream>

namespace zuk::state {
namespace {

bool refuse(const char* reason, Move move) {
  std::cerr << reason << move << std::endl;
  return false;
}

template <bool Show>
bool isBoardMoveReachable(const NumEffectState& state, Move move) {
  const Player p = move.player();
  const Position from = move.from();
  const Position to = move.to();
  const Ptype t = move.ptype();
  const Piece piece = state.boardWord(from);
  if (!piece.isPiece() || piece.owner() != p) return Show ? refuse(" No such piece0 : ", move) : false;
  if (!move.isPromotion()) {
    if (piece.ptype() != t) return Show ? refuse(" No such piece2  : ", move) : false;
  } else if (piece.ptype() != static_cast<int>(t) + 8) {
    return Show ? refuse(" No such piece1  : ", move) : false;
  }

  const Piece target = state.boardWord(to);
  if (!target.canMoveOn(p)) return Show ? refuse(" No move on  : ", move) : false;
  if (!state.hasEffectByNumber(piece.number(), to)) return Show ? refuse(" No such move2 : ", move) : false;

  if (move.capturePtype() != target.ptype()) {
    if (Show) {
      refuse(" Not such capture : ", move);
      std::cerr << static_cast<const SimpleState&>(state);
    }
    return false;
  }
  return true;
}

}  // namespace

bool NumEffectState::isMovePossible(Move move, bool show) const {
  return show ? isMovePossibleVerbose(move) : isMovePossibleQuiet(move);
}

bool NumEffectState::isMovePossibleQuiet(Move move) const {
  // Drops read no attack set: the plain test applies unchanged.
  return move.isDrop() ? SimpleState::isMovePossibleQuiet(move) : isBoardMoveReachable<false>(*this, move);
}

bool NumEffectState::isMovePossibleVerbose(Move move) const {
  return move.isDrop() ? SimpleState::isMovePossibleVerbose(move) : isBoardMoveReachable<true>(*this, move);
}

}  // namespace zuk::state

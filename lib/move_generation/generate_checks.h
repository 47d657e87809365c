#ifndef ZUK_MOVE_GENERATION_GENERATE_CHECKS_H
#define ZUK_MOVE_GENERATION_GENERATE_CHECKS_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// The checking moves of P against the opponent king on `king`, the move source of the
// checkmate searches. Every pass starts from what the position caches about that king (its
// King8Info, its eight line ends and the pin mask naming P's pieces that stand alone between it
// and P's long-range pieces), so no line is walked from the king. The passes append in this
// order:
//   1. the pawn square and the king's file behind it: moves onto the pawn square, the pawn drop,
//      lance drops, and the checks an own lance further down the file makes possible;
//   2. knight jumps (and a knight drop, when held) onto the UUL square, then the UUR square;
//   3. moves onto the other neighbours of the king, in the order of the step into the king
//      UL, UR, L, R, D, DL, DR;
//   4. rooks 38, 39 and 5. bishops 36, 37: moves onto a king line at two squares or more, the
//      capture of a single opponent piece between them and the king, and discovered checks by a
//      single own piece between them and the king;
//   6. gold drops, 7. silver drops, 8. bishop drops, 9. rook drops.
//
// Every listed move gives check. When P's own king is not in check, every listed move is also
// legal (pinned pieces keep their pin lines, P's king never steps onto an attacked square, no
// piece lands where it could never move again), and together they are every check of P, in the
// promotion forms the board generators list (no unpromoted pawn, bishop or rook that may
// promote, no unpromoted lance on the second rank). A knight that is a discovered-check
// candidate and can jump onto a knight square is listed twice: once per pass.
//
// A pawn drop that would mate is left out, and then `pawnDropMateLeftOut` is set to true; it is
// never set to false, so the caller clears it first. `king` must be the square of the opponent
// king (square 0 when it has none: nothing is listed), and the caller leaves room in the list.
template <Player P>
void generateChecks(const state::NumEffectState& state, Position king, Move*& out, bool& pawnDropMateLeftOut);

// The same, appending through a store or to a move list.
template <Player P>
void generateChecks(const state::NumEffectState& state, Position king, MoveStore& store, bool& pawnDropMateLeftOut) {
  generateChecks<P>(state, king, store.cursor(), pawnDropMateLeftOut);
}
template <Player P>
void generateChecks(const state::NumEffectState& state, Position king, MoveVector& moves, bool& pawnDropMateLeftOut) {
  Move* out = moves.end();
  generateChecks<P>(state, king, out, pawnDropMateLeftOut);
  moves.setEnd(out);
}

// Run-time choice of the player: BLACK, or WHITE for any other value.
inline void generateChecks(Player attacker, const state::NumEffectState& state, Position king, MoveVector& moves,
                           bool& pawnDropMateLeftOut) {
  if (attacker == BLACK)
    generateChecks<BLACK>(state, king, moves, pawnDropMateLeftOut);
  else
    generateChecks<WHITE>(state, king, moves, pawnDropMateLeftOut);
}
// The same for callers that do not ask whether a pawn-drop mate was left out.
inline void generateChecks(Player attacker, const state::NumEffectState& state, Position king, MoveVector& moves) {
  bool pawnDropMateLeftOut = false;
  generateChecks(attacker, state, king, moves, pawnDropMateLeftOut);
}

extern template void generateChecks<BLACK>(const state::NumEffectState&, Position, Move*&, bool&);
extern template void generateChecks<WHITE>(const state::NumEffectState&, Position, Move*&, bool&);

}  // namespace zuk::move_generation

#endif

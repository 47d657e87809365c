#ifndef ZUK_CHECKMATE_IMMEDIATE_CHECKMATE_H
#define ZUK_CHECKMATE_IMMEDIATE_CHECKMATE_H

#include "core/basic_type.h"
#include "state/king8_info.h"
#include "state/num_effect_state.h"

namespace zuk::checkmate {

// Does the side to move (the attacker P) have a move that mates at once, and which?
//
// Asked at almost every node of the shallow mate searches and the quiescence searches, so it
// generates no list and makes no move: it reads the defender's King8Info, the attack words of
// a few squares and the neighbour tables of ImmediateCheckmateTable. The price is coverage: it
// tries only a board move onto a square next to the defending king, a knight check (board or
// hand) and a drop next to the king, in that order. Checks from a distance, discovered checks
// and pawn drops are never tried, so "false" does not prove that no mate in one exists; every
// move it does report is a legal mate.
//
// The attacker's own king must not be in check (the test does not look). A defender without
// a king on the board is never mated: the answer is false at once.
//
// The yes/no and the move forms run the same candidates in the same order, so they always
// agree, and the move form gives the first mate of that order. The move is written only when
// the answer is true.
class ImmediateCheckmate {
 public:
  template <Player P>
  static bool hasCheckmateMove(const state::NumEffectState& state);
  template <Player P>
  static bool hasCheckmateMove(const state::NumEffectState& state, state::King8Info defenderInfo);
  // defenderKing is the square of the defender's king.
  template <Player P>
  static bool findCheckmateMove(const state::NumEffectState& state, state::King8Info defenderInfo,
                                Position defenderKing, Move& best);
  template <Player P>
  static bool hasCheckmateMoveWithBest(const state::NumEffectState& state, Move& best);

  // The same for an attacker known only at run time.
  static bool hasCheckmateMove(Player attacker, const state::NumEffectState& state);
  static bool hasCheckmateMoveWithBest(Player attacker, const state::NumEffectState& state, Move& best);
};

}  // namespace zuk::checkmate

#endif

#ifndef ZUK_MOVE_GENERATION_ATTACK_TO_SQUARE_H
#define ZUK_MOVE_GENERATION_ATTACK_TO_SQUARE_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// The moves of P after which a piece of P attacks a target square, for the threat replies and
// quiescence move lists and for the pin attacks. Any board square may be the target, whatever
// stands on it.
//
// "Attacks" is meant as in an exchange on the target: after the move a piece of P reaches the
// target by a step, a knight jump or an open line, or along a line blocked only by pieces that
// attack the target themselves, either own pieces (the new piece backs them up) or a single
// opponent piece (the new piece recaptures once that piece has taken on the target). Moves of an
// own piece that open such a line for an own long-range piece count too (discovered attacks).
//
// No cached king data is used: the eight lines through the target are scanned once, and the
// scan collects where each line ends (past own attackers and past one opponent attacker) and
// which neighbours are empty; the slider moves and the drops then use what it found. Pieces
// behind others are found through the position's table of which long line stops on which piece,
// not by walking further.
//
// Order of the output:
//   1. the line below the target as P sees it (U): moves onto the neighbour, the pawn drop there,
//      the capture by a slider further down, discovered moves, lance drops (farthest first);
//   2. knight jumps onto the two knight squares (UUL, then UUR), then the knight drop;
//   3. the lines UL, UR, L, R, D, DL, DR the same way (no pawn or lance there);
//   4. rook moves, then bishop 36 and bishop 37 moves onto the target's lines;
//   5. gold drops, silver drops, bishop drops, rook drops.
// Duplicates are possible: a slider that blocks an own line and can move onto another line of
// the target behind an own attacker is listed by both the discovered and the slider pass.
//
// Not listed: moves of the piece standing on the target; moves onto a neighbour by a piece that
// already attacks the target; slider moves of a piece already on one of the target's lines of
// its kind; moves of a pinned lance capturing down the target's file; the plain form of a pawn,
// bishop or rook that may promote and of a lance onto the second rank. The list is pseudo-legal:
// pinned pieces keep their pin line and P's king steps only onto squares the opponent does not
// attack, but P's own king may be left in check, and a pawn drop that mates is listed.
//
// `target` is a board square; the caller leaves room for every move appended.
template <Player P>
void generateMovesAttackingSquare(const state::NumEffectState& state, Position target, Move*& out);

// The same with the player chosen at run time: BLACK, or WHITE for any other value.
void generateMovesAttackingSquare(Player player, const state::NumEffectState& state, Position target, Move*& out);

// The same, appending to a move list.
template <Player P>
void generateMovesAttackingSquare(const state::NumEffectState& state, Position target, MoveStore& store) {
  generateMovesAttackingSquare<P>(state, target, store.cursor());
}
template <Player P>
void generateMovesAttackingSquare(const state::NumEffectState& state, Position target, MoveVector& moves) {
  Move* out = moves.end();
  generateMovesAttackingSquare<P>(state, target, out);
  moves.setEnd(out);
}

extern template void generateMovesAttackingSquare<BLACK>(const state::NumEffectState&, Position, Move*&);
extern template void generateMovesAttackingSquare<WHITE>(const state::NumEffectState&, Position, Move*&);

}  // namespace zuk::move_generation

#endif

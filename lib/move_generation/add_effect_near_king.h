#ifndef ZUK_MOVE_GENERATION_ADD_EFFECT_NEAR_KING_H
#define ZUK_MOVE_GENERATION_ADD_EFFECT_NEAR_KING_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Moves after which one of P's pieces attacks a square next to the opponent king that it did not
// attack before: quiet moves that tighten the net around the king, which the quiescence search
// tries after the captures. No capture, no promotion, and no drop that gives check is listed.
//
// Everything that depends only on where a piece stands relative to the king (which destinations
// add an attack, which drop squares reach a neighbour without checking, where a line enters the
// king's 3x3 block) is looked up in AddEffectTable; the position is consulted only through its
// cached attack sets, pin masks, line ends and King8Info. The table holds BLACK's view; WHITE
// reads it with squares turned round (s -> 172 - s) and offsets negated.
//
// The quiescence search keeps the first few moves that pass its own exchange tests, so the order
// is part of the contract:
//   1. pawn moves (by piece number), pawn drops;
//   2. lance blockers' moves, lance drops;
//   3. knight moves, knight drops; 4. silver moves, silver drops; 5. gold moves, gold drops;
//   6. bishop moves; 7. rook moves;
//   then, in generateAddEffectNearKing only, bishop drops and rook drops.
// Per long-range piece: first the moves of the single own piece that blocks its line into the
// king's block (line opening), then its own moves onto squares next to a neighbour, then its
// moves onto squares from which a line reaches a neighbour. A move can appear twice (a piece's
// own move and the same move as a line-opening move of a blocker).
//
// A position without the opponent king gives nothing. Appending stops when the list is full.

// Board moves and drops of every kind: the entry the quiescence search calls.
template <Player P>
void generateAddEffectNearKing(const state::NumEffectState& state, MoveStore& store);
// Everything but the bishop and rook drops.
template <Player P>
void generateAddEffectNearKingNoMajorDrops(const state::NumEffectState& state, MoveStore& store);
// Only the bishop drops, then the rook drops.
template <Player P>
void generateAddEffectMajorDrops(const state::NumEffectState& state, MoveStore& store);

void generateAddEffectNearKing(Player player, const state::NumEffectState& state, MoveStore& store);
void generateAddEffectNearKingNoMajorDrops(Player player, const state::NumEffectState& state, MoveStore& store);
void generateAddEffectMajorDrops(Player player, const state::NumEffectState& state, MoveStore& store);

// The parts of the list, for callers that want one of them. `king` is the opponent king's square
// (on the board).
//
// Board moves of P's piece of type PT (any type but KING; promoted small pieces each have their
// own member, since their table rows differ from a gold's).
template <Player P, Ptype PT>
void addEffectPieceMoves(const state::NumEffectState& state, Piece piece, Position king, MoveStore& store);
// Lance drops: inside the king's block, then behind the neighbour the lance would reach along
// the king's file, then along the lines that reach exactly one neighbour. No safety test.
template <Player P>
void addEffectLanceDrops(const state::NumEffectState& state, Position king, MoveStore& store);
// Bishop / rook drops: inside the king's block, then at most two along each line that reaches a
// neighbour, on squares the opponent does not attack.
template <Player P>
void addEffectBishopDrops(const state::NumEffectState& state, Position king, MoveStore& store);
template <Player P>
void addEffectRookDrops(const state::NumEffectState& state, Position king, MoveStore& store);
// Drops of PT (BISHOP or ROOK) inside the king's block on empty squares that no opponent piece
// attacks; opponent pieces standing alone between P's own king and an opponent long-range piece
// do not count as attackers.
template <Player P, Ptype PT>
void addEffectAreaDrops(const state::NumEffectState& state, Position king, MoveStore& store);
// Drops of PT (BISHOP or ROOK) from `start` outward by `step`: on each empty square that the
// opponent does not attack, until `count` drops are made; own pieces that reach `target` are
// passed, anything else ends the line.
template <Player P, Ptype PT>
void addEffectLineDrops(const state::NumEffectState& state, Position target, Position start, Offset step, int count,
                        MoveStore& store);
// The moves of P's piece to empty squares, never promoting and never into the zone where a
// promotion would be forced or pay (pawn to rank 4 or farther back, lance and knight to rank 3
// or farther back, unpromoted bishop and rook not from or into the zone), leaving out the lines
// set in `mask`; a pinned piece keeps to its pin line, a pinned knight does not move. Orders:
//   PAWN U; LANCE U farthest first; KNIGHT UUL, UUR; SILVER UL, DR, UR, DL, U;
//   GOLD and promoted small pieces UL, UR, U, D, L, R; KING UL, DR, U, D, UR, DL, L, R where
//   its King8Info allows; BISHOP lines UL, DR, UR, DL; ROOK lines U, D, L, R (lines nearest
//   first); PBISHOP its lines, then steps U, D, L, R; PROOK steps UL, DR, UR, DL, then its lines.
template <Player P>
void generatePieceMovesToEmptyMasked(const state::NumEffectState& state, Piece piece, MoveStore& store, LineMask mask);

}  // namespace zuk::move_generation

#endif

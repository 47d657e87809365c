#ifndef ZUK_MOVE_GENERATION_ALL_MOVES_H
#define ZUK_MOVE_GENERATION_ALL_MOVES_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// The move lists of a whole position.
//
// All moves of a player: the on-board moves of every piece, slot group by slot group (pawns,
// lances, knights, silvers, golds, bishops, rooks, in increasing piece number within a group,
// then the king), followed by every drop. Pinned pieces stay on their pin line and the king
// steps only onto unattacked squares, but a move that ignores a check and a pawn drop that mates
// are listed; the generators leave out the non-promoting moves that never pay (a pawn, bishop or
// rook that can promote; a lance onto the second-last rank).
//
// Legal moves of the side to move: the answers to the check when in check, otherwise the moves
// above less pawn-drop mates (and, as a safety net, less unsafe king steps and pinned pieces off
// their line). All legal moves: the legal moves plus the non-promoting twins that the
// generators leave out, so that the list is the complete set of legal moves of the rules (what
// perft counts and the tests compare with a reference).
//
// Every entry appends behind what the list already holds and never clears it.

// The on-board moves of every piece of P, in the slot order above.
template <Player P>
void generateBoardMoves(const state::NumEffectState& state, MoveStore& store);
// The part of generateBoardMoves<P> for the knight slots (a pinned knight has no move).
template <Player P>
void generateKnightSlotMoves(const state::NumEffectState& state, MoveStore& store);
// Board moves, then drops; the side to move is not consulted.
template <Player P>
void generateAllMoves(const state::NumEffectState& state, MoveStore& store);
void generateAllMovesToStore(Player player, const state::NumEffectState& state, MoveStore& store);
void generateAllMoves(Player player, const state::NumEffectState& state, MoveVector& out);

// The legal moves of P, who must be the side to move.
template <Player P>
void generateLegalMoves(const state::NumEffectState& state, MoveVector& out);
void generateLegalMoves(const state::NumEffectState& state, MoveVector& out);

// generateLegalMoves, then the non-promoting twin of each promoting move it appended where the
// plain move is legal too: a pawn not onto the last rank, a lance onto the second-last rank,
// every bishop and rook. Moves that were in the list before the call are left alone.
template <Player P>
void generateAllLegalMoves(const state::NumEffectState& state, MoveVector& out);
void generateAllLegalMoves(const state::NumEffectState& state, MoveVector& out);

// The on-board moves of one piece of the player (only along its pin line when it is pinned).
void generatePieceMovesOfPlayer(Player player, const state::NumEffectState& state, Piece piece, MoveVector& out);

// Whether P's pawn dropped on `to` would mate the opponent king standing right in front of it,
// which the rules forbid. Only reads the position before the drop; cheapest tests first.
template <Player P>
bool isPawnDropMate(const state::NumEffectState& state, Position to);

}  // namespace zuk::move_generation

#endif

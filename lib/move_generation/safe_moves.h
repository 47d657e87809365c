#ifndef ZUK_MOVE_GENERATION_SAFE_MOVES_H
#define ZUK_MOVE_GENERATION_SAFE_MOVES_H

#include "core/basic_type.h"
#include "move_generation/move_action.h"
#include "move_generation/move_list.h"
#include "move_generation/piece_on_board.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Safe moves of an attacked piece other than the king: the piece's own on-board moves whose
// destination the opponent does not attack once the piece has left its square. They are the
// per-piece moves of piece_on_board.h (same order, same promotion forms, a pinned piece only
// along its pin line) behind a SafeMoveFilter instead of a plain store, so both lists come from
// one body. The escape generators put them between the captures of the attacker and the
// interpositions; the king's own moves come from its King8Info instead.
//
// The filter's vacated square must be the piece's square.

// For PT one of PAWN, LANCE, SILVER, BISHOP, ROOK and the gold-likes (GOLD, PPAWN, PLANCE,
// PKNIGHT, PSILVER) and the promoted long-range pieces: restricts a pinned piece to its pin line
// (the caller's mask added), else every safe move with the caller's mask ignored.
template <Player P, Ptype PT>
inline void generatePtypeSafeMoves(const state::NumEffectState& state, Piece piece, SafeMoveFilter<P>& filter,
                                   LineMask mask = 0) {
  static_assert(PT != KNIGHT && PT != KING);
  constexpr Ptype worker = (PT == PPAWN || PT == PLANCE || PT == PKNIGHT || PT == PSILVER) ? GOLD : PT;
  ZUK_DEBUG_ASSERT(filter.vacated() == piece.square());
  if (isPinned<P>(state, piece))
    generatePtypeMovesRestricted<P, worker>(state, piece, filter, pinRestrictionMask<P>(state, piece, mask));
  else
    generatePtypeMovesUnrestricted<P, worker>(state, piece, filter);
}

// The knight's safe moves from its square. No pin test: the caller leaves out a pinned knight,
// which has no move at all.
template <Player P, Ptype PT>
inline void generatePtypeSafeMoves(const state::NumEffectState& state, Position square, SafeMoveFilter<P>& filter) {
  static_assert(PT == KNIGHT);
  generatePtypeMovesUnrestricted<P, KNIGHT>(state, state.boardWord(square), filter);
}

template <Player P, Ptype PT>
inline void generatePtypeSafeMovesUnrestricted(const state::NumEffectState& state, Piece piece,
                                               SafeMoveFilter<P>& filter) {
  generatePtypeMovesUnrestricted<P, PT>(state, piece, filter);
}

template <Player P, Ptype PT>
inline void generatePtypeSafeMovesRestricted(const state::NumEffectState& state, Piece piece, SafeMoveFilter<P>& filter,
                                             LineMask mask) {
  generatePtypeMovesRestricted<P, PT>(state, piece, filter, mask);
}

// The safe moves of any piece of P but the king, chosen by its type (a pinned knight gives
// nothing); the store receives them in the order of the per-piece generators.
template <Player P>
void generateSafeMovesOfPiece(const state::NumEffectState& state, Piece piece, MoveStore& store);

}  // namespace zuk::move_generation

#endif

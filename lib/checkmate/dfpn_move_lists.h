#ifndef ZUK_CHECKMATE_DFPN_MOVE_LISTS_H
#define ZUK_CHECKMATE_DFPN_MOVE_LISTS_H

// The move lists of the proof-number search's nodes, in the order the nodes try them.
//
// The move generators leave out a plain pawn, bishop or rook move beside its promotion, since
// promoting never loses in play. In a mate search it can: an unpromoted piece may keep a check
// or avoid a stalemate-like refutation. So the lists add the non-promoting twin of such moves,
// checks only when the twin still checks (at an attack node), escapes only in the full-width
// list that a defence node falls back on once its narrow list was proven mated.
//
// The narrow escape list drops only the cheapest piece on each interposing square, and when the
// node knows an attacker piece that the defender should take first, only the captures of it;
// the full-width list adds every other escape behind the narrow ones.
//
// Lists are MoveVectors, which the generators fill directly; the appends of this file test the
// room left, so a position with more checks than any real game still fills its list safely.

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::checkmate {

// Appends the checks of the side to move P and sorts the list. When P is in check, only the
// escapes that check (no twins) and pawnDropMateLeftOut is not touched; otherwise it is set when
// a pawn drop that would mate was left out.
template <Player P>
void generateDfpnChecks(const state::NumEffectState& state, move_generation::MoveVector& moves,
                        bool& pawnDropMateLeftOut);

// Appends the escapes of the side to move (the defender, in check from P) and sorts them; with
// fullWidth every other escape and the non-promoting twins follow. captureSquare (or 0) holds an
// attacker piece the defender should take when it can.
template <Player P>
void generateDfpnEscapes(const state::NumEffectState& state, bool fullWidth, Position captureSquare,
                         move_generation::MoveVector& moves);

// Whether P's move (not yet made) checks the opponent's king, directly or by discovery. The
// df-pn lists and the fixed-depth search share it.
template <Player P>
bool moveGivesCheck(const state::NumEffectState& state, Move move);

}  // namespace zuk::checkmate

#endif

#ifndef ZUK_MOVE_GENERATION_PROMOTION_H
#define ZUK_MOVE_GENERATION_PROMOTION_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Quiet promotions: the promoting moves onto empty squares of P's unpromoted pawns, lances,
// knights, silvers, bishops and rooks on the board, for the quiescence searches, which try them
// next to captures because a promotion changes the material balance without capturing. Only the
// promoting form is listed; golds, kings and promoted pieces never appear.
//
// The list is pseudo-legal and P need not be the side to move: pins, checks and effects are not
// looked at, so a pinned piece promotes off its line like any other. The work reads only the
// piece masks, the piece words, the board and the cached line ends, never an attack set; a long
// line is never walked to find where it stops.
//
// Order: the kinds pawn, rook, bishop, lance, knight, silver; within a kind by piece number. Per
// piece, directions as P sees them:
//   PAWN    from rank 4 or nearer: U
//   KNIGHT  from rank 5 or nearer: UUL, UUR
//   SILVER  in the zone: UL, U, UR, DL, DR; on rank 4: UL, U, UR
//   LANCE, BISHOP, ROOK (lines: lance U; bishop UL, UR, DL, DR; rook U, L, R, D)
//           in the zone: every line, nearest square first, leaving the zone too;
//           outside it: only the forward lines (lance U; bishop UL, UR; rook U), from the
//           farthest empty square back toward the piece while the square is in the zone.
//
// An empty 600-move list always has room for every promotion of a player; appending stops when
// the list is full.

// All of P's quiet promotions: the six members below in the order pawn, rook, bishop, lance,
// knight, silver.
template <Player P>
void generatePromotions(const state::NumEffectState& state, MoveStore& store);

// The quiet promotions of one kind PT (PAWN, LANCE, KNIGHT, SILVER, BISHOP or ROOK). The
// quiescence searches ask for the kinds one at a time and look at each before the next.
template <Player P, Ptype PT>
void generatePromotions(const state::NumEffectState& state, MoveStore& store);

// The same promotions in the same order together with the capturing promotions of the same
// pieces: a capture takes the place an empty square would have had in the steps; along a line
// the capture at the line's end comes after the empty squares in the zone, and first when the
// piece stands outside the zone (and only when that end lies in the zone).
template <Player P>
void generatePromotionsWithCaptures(const state::NumEffectState& state, MoveStore& store);

}  // namespace zuk::move_generation

#endif

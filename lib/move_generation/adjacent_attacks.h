#ifndef ZUK_MOVE_GENERATION_ADJACENT_ATTACKS_H
#define ZUK_MOVE_GENERATION_ADJACENT_ATTACKS_H

#include "core/basic_type.h"
#include "move_generation/move_word.h"
#include "move_generation/pin_line.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::move_generation {

// Moves of chosen own pieces onto one square next to a target, keeping only the forms after
// which the moved piece attacks the target from there with one step. It is the direct-attack
// step of the check generator (onto the opponent king's neighbours) and of the generator of
// moves attacking any square.
//
// The caller names the pieces (candidates: on the board, each attacking the square) and the
// piece types that, standing on the square, attack the target; the type set is fixed by the
// direction of the step from the square to the target, as the mover sees it. What a piece
// becomes is then one bit test per form, with no look at the target itself.

// Attacking-type sets by the step from the square to the target (bit t for Ptype t). No set
// holds an unpromoted KNIGHT, which never attacks a neighbouring square.
inline constexpr unsigned ATTACKING_TYPES_STEP_U = 0xaffc;
inline constexpr unsigned ATTACKING_TYPES_STEP_UL_UR = 0x63fc;
inline constexpr unsigned ATTACKING_TYPES_STEP_L_R_D = 0x83fc;
inline constexpr unsigned ATTACKING_TYPES_STEP_DL_DR = 0x61c0;
// The same without KING, for the check generator: a king never gives check.
inline constexpr unsigned CHECKING_TYPES_STEP_U = 0xaefc;
inline constexpr unsigned CHECKING_TYPES_STEP_UL_UR = 0x62fc;
inline constexpr unsigned CHECKING_TYPES_STEP_L_R_D = 0x82fc;
inline constexpr unsigned CHECKING_TYPES_STEP_DL_DR = 0x60c0;

constexpr bool hasType(unsigned types, Ptype t) { return ((types >> t) & 1u) != 0; }

// The zero, one or two moves of one piece onto `square`, occupied by `occupant` (PIECE_EMPTY or
// an opponent piece). Where both forms attack, the promoting one comes first. A form is never
// listed that could not move again (a pawn in the zone, a lance on the second rank), nor an
// unpromoted bishop or rook that may promote.
template <Player P>
inline void appendAdjacentAttack(const state::NumEffectState& state, Piece piece, Position square, Piece occupant,
                                 Move*& out, unsigned types) {
  const Ptype t = piece.ptype();
  const Move move = moveOnto(moveBase(piece), square.index(), occupant.intValue());
  if (isPromoted(t) || t == KING || t == GOLD) {
    if (hasType(types, t)) *out++ = move;
    return;
  }
  const bool toZone = inPromotionZone<P>(square);
  if (toZone || inPromotionZone<P>(piece.square())) {
    if (hasType(types, promote(t))) *out++ = promoteTwin(move);
    if (t == BISHOP || t == ROOK) return;
    if (t == PAWN && toZone) return;
    if (t == LANCE && relativeRank<P>(square.index()) == 2) return;
  }
  if (hasType(types, t)) *out++ = move;
}

// The moves of the candidates onto `square`: P's king first (only when the opponent does not
// attack the square; the type set is not consulted, a king attacks every neighbour), then the
// others in increasing piece number, each pinned one only along its pin line.
template <Player P>
inline void generateAdjacentAttacks(const state::NumEffectState& state, Position square, Piece occupant, Move*& out,
                                    unsigned types, PieceMask candidates) {
  constexpr int kingNumber = Piece::kingNumber(P);
  if (candidates.test(kingNumber)) {
    if (!state.hasEffectAt(alt(P), square)) {
      const Position king = state.kingSquareOf(P);
      *out++ = moveOnto(moveBase<P>(KING, king.index()), square.index(), occupant.intValue());
    }
    candidates.reset(kingNumber);
  }
  while (candidates.any()) {
    const Piece piece = state.pieceWord(candidates.takeOneBit());
    if (!staysOnPinLine<P>(state, piece, square)) continue;
    appendAdjacentAttack<P>(state, piece, square, occupant, out, types);
  }
}

}  // namespace zuk::move_generation

#endif

#ifndef ZUK_MOVE_GENERATION_KNIGHT_GOLD_SILVER_ATTACKS_H
#define ZUK_MOVE_GENERATION_KNIGHT_GOLD_SILVER_ATTACKS_H

#include "core/basic_type.h"
#include "move_generation/move_word.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::move_generation {

// Knight jumps and drops onto the two squares from which a knight attacks a target, and gold
// and silver drops onto the empty neighbours from which they attack it. Shared by the check
// generator and the generator of moves attacking any square; both already know which
// neighbours are empty (as a set of drop directions), so the drops read nothing but the hand.

// D is UUL or UUR: the knight square is the target less P's jump in that direction, two ranks
// on P's side of the target, so a knight landing there always has a further move and is listed
// unpromoted only (a promoted knight there would not attack the target). Knights pinned against
// P's king never move; with WithDrop a knight drop follows the moves when the square is empty.
// The member with the drop is called only when P holds a knight.
template <Player P, Direction D, bool WithDrop>
inline void generateKnightAttacks(const state::NumEffectState& state, Position target, Move*& out) {
  static_assert(D == UUL || D == UUR);
  const Position square = target - Offset::makeDirect(stepOf<P>(D));
  const int32_t word = state.boardWord(square).intValue();
  if (!canMoveOnto<P>(word)) return;
  PieceMask knights = state.effectSet(square) & state.onBoardMask(P) & KNIGHT_NUMBERS;
  knights -= state.promotedMask();
  knights -= state.pinMask(P);
  while (knights.any()) {
    const Position from = state.pieceWord(knights.takeOneBit()).square();
    *out++ = moveOnto(moveBase<P>(KNIGHT, from.index()), square.index(), word);
  }
  if constexpr (WithDrop) {
    if (Piece::makeDirect(word).isEmptyCell()) *out++ = Move::makeDirect(moveBase<P>(KNIGHT, 0) + square.index());
  }
}

// Drop directions: bit d (UL 0 .. DR 7, as P sees them) when the neighbour from which a step of
// P in direction d reaches the target is an empty board square.
inline constexpr unsigned GOLD_DROP_DIRECTIONS = 0x5f;    // UL U UR L R D
inline constexpr unsigned SILVER_DROP_DIRECTIONS = 0xa7;  // UL U UR DL DR

namespace drop_attack_detail {

template <Player P, Direction D>
[[gnu::always_inline]] inline void dropIfOpen(Position target, unsigned directions, int32_t base, Move*& out) {
  if ((directions >> D) & 1u) *out++ = Move::makeDirect(base + target.index() - stepOf<P>(D));
}

}  // namespace drop_attack_detail

// Gold drops in the order U, UL, UR, L, R, D.
template <Player P>
inline void generateGoldDropAttacks(const state::NumEffectState& state, Position target, Move*& out,
                                    unsigned directions) {
  using namespace drop_attack_detail;
  if (!state.hasPieceOnStand(P, GOLD) || (directions & GOLD_DROP_DIRECTIONS) == 0) return;
  const int32_t base = moveBase<P>(GOLD, 0);
  dropIfOpen<P, U>(target, directions, base, out);
  dropIfOpen<P, UL>(target, directions, base, out);
  dropIfOpen<P, UR>(target, directions, base, out);
  dropIfOpen<P, L>(target, directions, base, out);
  dropIfOpen<P, R>(target, directions, base, out);
  dropIfOpen<P, D>(target, directions, base, out);
}

// Silver drops in the order DL, DR, U, UL, UR.
template <Player P>
inline void generateSilverDropAttacks(const state::NumEffectState& state, Position target, Move*& out,
                                      unsigned directions) {
  using namespace drop_attack_detail;
  if (!state.hasPieceOnStand(P, SILVER) || (directions & SILVER_DROP_DIRECTIONS) == 0) return;
  const int32_t base = moveBase<P>(SILVER, 0);
  dropIfOpen<P, DL>(target, directions, base, out);
  dropIfOpen<P, DR>(target, directions, base, out);
  dropIfOpen<P, U>(target, directions, base, out);
  dropIfOpen<P, UL>(target, directions, base, out);
  dropIfOpen<P, UR>(target, directions, base, out);
}

}  // namespace zuk::move_generation

#endif

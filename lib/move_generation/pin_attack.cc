/*
 * Finds opponent pieces pinned against their own king by P's lances, bishops and rooks and passes
 * each pinned piece's square to generateMovesAttackingSquare. It also lists lance drops behind a
 * target square. Both walk the board cell by cell and write through the shared end pointer `out`,
 * which they advance.
 */
#include "move_generation/pin_attack.h"

#include "core/ptype_table.h"
#include "move_generation/attack_to_square.h"
#include "move_generation/move_word.h"

namespace zuk::move_generation {

template <Player P, Ptype PT>
void generatePinAttacks(const state::NumEffectState& state, Move*& out) {
  static_assert(PT == LANCE || PT == BISHOP || PT == ROOK);
  constexpr Player O = alt(P);
  const Position king = state.kingSquareOf(O);
  // Problem positions may lack the opponent king; then nothing is pinned against it.
  if (!king.isOnBoard()) return;
  constexpr PtypeO kind = newPtypeO(P, PT);
  for (int number = PtypeTable::indexMin(PT); number < PtypeTable::indexLimit(PT); ++number) {
    // Skips numbers of this kind that are not P's pieces on the board.
    if (!state.onBoardMask(P).test(number)) continue;
    const Position square = state.pieceWord(number).square();
    // Every number uses the unpromoted kind, so a promoted piece is judged by its unpromoted
    // lines.
    const EffectContent line = PtypeTable::effect(kind, square, king);
    if (!line.hasEffect()) continue;
    // From the king back toward the piece, to the first occupied cell (at the latest the piece).
    const Offset step = line.offset();
    Position first = king - step;
    while (state.boardWord(first).isEmptyCell()) first -= step;
    // Take, from the king's side, an opponent piece, then a piece of P, then the rook. The walk
    // stops at the opponent piece, but the rook does not reach it, so no moves are generated.
    if (state.boardWord(first).isPlayerPiece(O) && state.effectSet(first).test(number))
      generateMovesAttackingSquare<P>(state, first, out);
  }
}

template <Player P>
void generatePinAttacks(const state::NumEffectState& state, Move*& out) {
  generatePinAttacks<P, ROOK>(state, out);
  generatePinAttacks<P, BISHOP>(state, out);
  generatePinAttacks<P, LANCE>(state, out);
}

void generatePinAttacksOfPlayer(Player player, const state::NumEffectState& state, Move*& out) {
  if (player == BLACK)
    generatePinAttacks<BLACK>(state, out);
  else
    generatePinAttacks<WHITE>(state, out);
}

template <Player P>
void generateLanceDropsToAttack(const state::NumEffectState& state, Position target, Move*& out) {
  // Behind the target is against the lance's direction of travel.
  constexpr int back = -stepOf<P>(U);
  // Built with origin 0, so adding a cell index gives a move with only the lance and its
  // destination.
  const int32_t base = moveBase<P>(LANCE, 0);
  for (Position square = target + Offset::makeDirect(back);; square += Offset::makeDirect(back)) {
    // This is the loop's only exit, so the walk relies on the cell past the board's edge not
    // reading as empty.
    if (!state.boardWord(square).isEmptyCell() || state.hasEffectAt(alt(P), square)) return;
    *out++ = Move::makeDirect(base + square.index());
  }
}

template <Player P>
void generateLanceDropsToAttackIfHeld(const state::NumEffectState& state, Position target, Move*& out) {
  if (state.hasPieceOnStand(P, LANCE)) generateLanceDropsToAttack<P>(state, target, out);
}

#define ZUK_INSTANTIATE_PIN_ATTACKS(P)                                                         \
  template void generatePinAttacks<P, LANCE>(const state::NumEffectState&, Move*&);            \
  template void generatePinAttacks<P, BISHOP>(const state::NumEffectState&, Move*&);           \
  template void generatePinAttacks<P, ROOK>(const state::NumEffectState&, Move*&);             \
  template void generatePinAttacks<P>(const state::NumEffectState&, Move*&);                   \
  template void generateLanceDropsToAttack<P>(const state::NumEffectState&, Position, Move*&); \
  template void generateLanceDropsToAttackIfHeld<P>(const state::NumEffectState&, Position, Move*&);

// The templates are defined in this file, so both players' forms are instantiated here.
ZUK_INSTANTIATE_PIN_ATTACKS(BLACK)
ZUK_INSTANTIATE_PIN_ATTACKS(WHITE)

#undef ZUK_INSTANTIATE_PIN_ATTACKS

}  // namespace zuk::move_generation

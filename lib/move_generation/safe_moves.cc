/*
 * Picks the safe-move generator for one attacked piece by its type. It builds a SafeMoveFilter
 * whose vacated square is the piece's own square, so the destinations are judged with that square
 * already empty. The gold-like promoted pieces share the GOLD body, a knight is generated only
 * when unpinned, and a king or any other type adds nothing.
 */
#include "move_generation/safe_moves.h"

namespace zuk::move_generation {

template <Player P>
void generateSafeMovesOfPiece(const state::NumEffectState& state, Piece piece, MoveStore& store) {
  SafeMoveFilter<P> filter(state, store, piece.square());
  switch (piece.ptype()) {
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER:
    case GOLD: generatePtypeSafeMoves<P, GOLD>(state, piece, filter); break;
    case PAWN: generatePtypeSafeMoves<P, PAWN>(state, piece, filter); break;
    case LANCE: generatePtypeSafeMoves<P, LANCE>(state, piece, filter); break;
    case SILVER: generatePtypeSafeMoves<P, SILVER>(state, piece, filter); break;
    case BISHOP: generatePtypeSafeMoves<P, BISHOP>(state, piece, filter); break;
    case ROOK: generatePtypeSafeMoves<P, ROOK>(state, piece, filter); break;
    case PBISHOP: generatePtypeSafeMoves<P, PBISHOP>(state, piece, filter); break;
    case PROOK: generatePtypeSafeMoves<P, PROOK>(state, piece, filter); break;
    case KNIGHT:
      // The knight overload does no pin test of its own, so a pinned knight, which has no move,
      // must be left out here.
      if (!isPinned<P>(state, piece)) generatePtypeSafeMoves<P, KNIGHT>(state, piece.square(), filter);
      break;
    default: break;
  }
}

// Instantiated for both players, since the template is defined only in this file.
template void generateSafeMovesOfPiece<BLACK>(const state::NumEffectState&, Piece, MoveStore&);
template void generateSafeMovesOfPiece<WHITE>(const state::NumEffectState&, Piece, MoveStore&);

}  // namespace zuk::move_generation

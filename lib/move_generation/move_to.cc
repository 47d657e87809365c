/*
 * Implements the square-targeted generators declared in move_to.h. Each public entry narrows the
 * square's attack set to P's pieces on the board and hands it to generateMovesToSquareByPieces,
 * which drops pinned pieces that would leave their pin line and king moves onto an attacked
 * square, then appends each remaining mover's promotion forms. The explicit instantiations at the
 * end provide both players' versions of the templates.
 */
#include "move_generation/move_to.h"

namespace zuk::move_generation {

template <Player P>
void generateMovesToSquareByPieces(const state::NumEffectState& state, Position square, MoveStore& store,
                                   PieceMask movers) {
  const int to = square.index();
  // Every move lands on the same square, so the captured-type bits are computed once; they are 0
  // when the square is empty.
  const int32_t captured = capturedBits(state.boardWord(square).intValue());
  const PieceMask pinned = state.pinMask(P);
  const Position king = state.kingSquareOf(P);
  // Read once, with P's king still on its square; it is only consulted for the king as a mover.
  const bool opponentAttacks = state.hasEffectAt(alt(P), square);
  for (PieceMask rest = movers; rest.any();) {
    const int number = rest.takeOneBit();
    const Piece piece = state.pieceWord(number);
    // A pinned piece that leaves its pin line would expose P's king, so it is skipped; moves along
    // the line stay.
    if (pinned.test(number) && !move_to_detail::staysOnPinLine<P>(king, piece.square(), square)) continue;
    if (piece.ptype() == KING && opponentAttacks) continue;
    move_to_detail::appendMoveOnto<P>(piece, to, captured, store);
  }
}

template <Player P>
void generateMovesToSquare(const state::NumEffectState& state, Position square, MoveStore& store) {
  // Masking with P's on-board pieces keeps only P's attackers of the square as movers.
  generateMovesToSquareByPieces<P>(state, square, store, state.effectSet(square) & state.onBoardMask(P));
}

template <Player P>
void generateMovesToSquareExcept(const state::NumEffectState& state, Position square, Piece excluded,
                                 MoveStore& store) {
  PieceMask movers = state.effectSet(square) & state.onBoardMask(P);
  // Callers may pass the slot of a king that is not on the board (PIECE_EMPTY): nothing to leave out.
  if (excluded.isPiece()) movers.reset(excluded.number());
  generateMovesToSquareByPieces<P>(state, square, store, movers);
}

void generateMovesToSquareOfPlayer(Player player, const state::NumEffectState& state, Position square,
                                   MoveStore& store) {
  // Turns the run-time player into the matching compile-time instantiation.
  if (player == BLACK)
    generateMovesToSquare<BLACK>(state, square, store);
  else
    generateMovesToSquare<WHITE>(state, square, store);
}

template void generateMovesToSquare<BLACK>(const state::NumEffectState&, Position, MoveStore&);
template void generateMovesToSquare<WHITE>(const state::NumEffectState&, Position, MoveStore&);
template void generateMovesToSquareExcept<BLACK>(const state::NumEffectState&, Position, Piece, MoveStore&);
template void generateMovesToSquareExcept<WHITE>(const state::NumEffectState&, Position, Piece, MoveStore&);
template void generateMovesToSquareByPieces<BLACK>(const state::NumEffectState&, Position, MoveStore&, PieceMask);
template void generateMovesToSquareByPieces<WHITE>(const state::NumEffectState&, Position, MoveStore&, PieceMask);

}  // namespace zuk::move_generation

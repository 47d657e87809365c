#ifndef ZUK_MOVE_GENERATION_MOVE_TO_H
#define ZUK_MOVE_GENERATION_MOVE_TO_H

#include "core/basic_type.h"
#include "core/board_table.h"
#include "core/ptype_table.h"
#include "move_generation/move_list.h"
#include "move_generation/move_word.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Moves of one player onto one square by the pieces it already has on the board; no drops. On
// an occupied square these are the captures of the piece there, which is what the searches ask
// for at nearly every node.
//
// The movers come from the square's attack set, so no square is walked and nothing is
// recomputed. They are taken in increasing piece number (pawns, knights, silvers, golds, the
// king, lances, bishops, rooks). A pinned mover is kept only when the target lies on its pin
// line; the king only when the opponent's attack count on the square is zero. That count is read
// as it stands, with the king still on its square: the square behind the king on the line of a
// checking long-range piece reads as unattacked, so the list may hold an illegal king move
// there. Check evasions take king moves from the escape generator instead.
//
// Promotion forms (ranks as the mover sees them):
//   PAWN            into the zone: promoting only; else plain
//   LANCE, KNIGHT   ranks 1-2: promoting only; rank 3: promoting, then plain; else plain
//   SILVER          origin or target in the zone: promoting, then plain; else plain
//   BISHOP, ROOK    origin or target in the zone: promoting only; else plain
//   anything else   plain
//
// The caller guarantees that the square is a board square holding nothing or an opponent piece.

// Every move of P onto the square.
template <Player P>
void generateMovesToSquare(const state::NumEffectState& state, Position square, MoveStore& store);
// The same without the moves of `excluded` (callers usually exclude P's king). Note the argument
// order: the excluded piece comes before the store.
template <Player P>
void generateMovesToSquareExcept(const state::NumEffectState& state, Position square, Piece excluded, MoveStore& store);
// The core, for an explicit set of P's pieces that attack the square.
template <Player P>
void generateMovesToSquareByPieces(const state::NumEffectState& state, Position square, MoveStore& store,
                                   PieceMask movers);
// generateMovesToSquare with the player chosen at run time.
void generateMovesToSquareOfPlayer(Player player, const state::NumEffectState& state, Position square,
                                   MoveStore& store);

namespace move_to_detail {

// The line (0-3) of a direction 0-7; any other value (no line) maps outside 0-3.
constexpr int foldToLine(int direction) { return direction <= 3 ? direction : 7 - direction; }

// Whether P's piece on `from`, pinned to P's king on `king`, stays on its pin line by moving
// to `to`.
template <Player P>
inline bool staysOnPinLine(Position king, Position from, Position to) {
  const int pinLine = foldToLine(BoardTable::shortDirection(P == BLACK ? king - from : from - king));
  const Direction moveDirection = BoardTable::shortDirection(P == BLACK ? to - from : from - to);
  return isBasicDirection(moveDirection) && foldToLine(moveDirection) == pinLine;
}

// Appends the move of P's piece onto `to` (whose board word has captured bits `captured`) in the
// promotion forms listed above.
template <Player P>
inline void appendMoveOnto(Piece piece, int to, int32_t captured, MoveStore& store) {
  const Move move = Move::makeDirect(moveBase(piece) + to + captured);
  const Ptype ptype = piece.ptype();
  if (!isBasic(ptype) || ptype == KING || ptype == GOLD) {
    store.push(move);
    return;
  }
  if (inPromotionZone<P>(to)) {
    store.push(promoteTwin(move));
    const int rank = relativeRank<P>(to);
    const bool plainLost = PtypeTable::isBetterToPromote(ptype) || ((ptype == PAWN || ptype == LANCE) && rank != 3) ||
                           (P == BLACK ? (to & 15) - 1 < PtypeTable::standLimit(P, ptype)
                                       : (to & 15) - 1 > PtypeTable::standLimit(P, ptype));
    if (!plainLost) store.push(move);
  } else if (inPromotionZone<P>(piece.square().index())) {
    store.push(promoteTwin(move));
    if (!PtypeTable::isBetterToPromote(ptype)) store.push(move);
  } else {
    store.push(move);
  }
}

}  // namespace move_to_detail

}  // namespace zuk::move_generation

#endif

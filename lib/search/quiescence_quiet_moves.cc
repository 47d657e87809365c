// Quiet, constructive moves of the quiescence search besides captures and threats: bishops
// brought forward, rooks and bishops dropped into the opponent's camp, and the moves of one
// promoted piece. All of them are judged by plain attack counts; none makes a move.

#include "move_generation/all_moves.h"
#include "search/quiescence_move_generator.h"
#include "search/quiescence_square_terms.h"

namespace zuk::search {

using move_generation::MoveVector;

template <Player P>
void QuiescenceMoveGenerator<P>::advanceBishop(const state::NumEffectState& state, MoveVector& out) {
  for (const int number : {36, 37}) {
    const Piece bishop = state.pieceWord(number);
    if (!bishop.isOnBoard() || bishop.owner() != P || bishop.ptype() != BISHOP) continue;
    const Position from = bishop.square();
    if (opponentCount(state, from) != 0) continue;
    // Forward-left, then forward-right, as P sees the board; the camp itself is left to the
    // promotion sources.
    for (const Offset step : {Offset(1, -1).rotate180If(P), Offset(-1, -1).rotate180If(P)}) {
      for (Position to = from + step; state.boardWord(to).isEmptyCell() && !to.isPromotionZone(P); to += step) {
        if (opponentCount(state, to) == 0) append(out, Move(from, to, BISHOP, PTYPE_EMPTY, false, P));
      }
    }
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::dropMajorPieceInCamp(const state::NumEffectState& state, MoveVector& out) {
  const bool rook = state.hasPieceOnStand(P, ROOK);
  const bool bishop = state.hasPieceOnStand(P, BISHOP);
  if (!rook && !bishop) return;
  // The same square order for both players: files 1 to 9, ranks by increasing number.
  const int firstRank = P == BLACK ? 1 : 7;
  for (int x = 1; x <= 9; ++x) {
    for (int y = firstRank; y < firstRank + 3; ++y) {
      const Position square(x, y);
      if (!state.boardWord(square).isEmptyCell() || opponentCount(state, square) != 0) continue;
      if (rook) append(out, Move(square, ROOK, P));
      if (bishop) append(out, Move(square, BISHOP, P));
    }
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::movesOfPromotedPiece(const state::NumEffectState& state, Piece piece,
                                                      MoveVector& out) {
  if (!piece.isPlayerPiece(P) || !piece.isOnBoard() || !piece.isPromoted()) return;
  MoveVector moves;
  move_generation::generatePieceMovesOfPlayer(P, state, piece, moves);
  MoveVector reserve;
  bool dearCapture = false;
  bool xraySeen = false;
  for (const Move move : moves) {
    if (move.isCapture()) {
      if (move.capturePtype() != PAWN) dearCapture = true;
      continue;
    }
    const Position to = move.to();
    const int own = ownCount(state, to);
    const int opponent = opponentCount(state, to);
    if (own > opponent) {
      append(out, move);
      continue;
    }
    const int xray = state::countAdditionalEffects(state, to, P);
    if (xray > 0) xraySeen = true;
    if (own + xray > opponent)
      append(out, move);
    else
      reserve.push_back(move);
  }
  // The rejected moves are worth a look only when the piece has nothing better to take and a
  // supporter behind it was seen on the way.
  if (dearCapture || !xraySeen) return;
  for (const Move move : reserve) append(out, move);
}

template void QuiescenceMoveGenerator<BLACK>::advanceBishop(const state::NumEffectState&, MoveVector&);
template void QuiescenceMoveGenerator<WHITE>::advanceBishop(const state::NumEffectState&, MoveVector&);
template void QuiescenceMoveGenerator<BLACK>::dropMajorPieceInCamp(const state::NumEffectState&, MoveVector&);
template void QuiescenceMoveGenerator<WHITE>::dropMajorPieceInCamp(const state::NumEffectState&, MoveVector&);
template void QuiescenceMoveGenerator<BLACK>::movesOfPromotedPiece(const state::NumEffectState&, Piece, MoveVector&);
template void QuiescenceMoveGenerator<WHITE>::movesOfPromotedPiece(const state::NumEffectState&, Piece, MoveVector&);

}  // namespace zuk::search

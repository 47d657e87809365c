/*
 * Implements the position predicates declared with them: the entering-king declaration test, a
 * board-only test of whether a move uncovers a line onto the mover's king, and a per-square escape
 * test that the pawn-drop mate test loops over. The declaration and pawn-drop tests read
 * NumEffectState's attack sets, while the exposure test walks a SimpleState board. Each is a
 * template on the player, instantiated for both players at the end.
 */
#include "state/position_classifiers.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "state/num_effect_state.h"

namespace zuk::state {
namespace {

// The declaration counts a rook or bishop, promoted or not, as five points, any other piece as one.
int declarationPoints(Ptype t) {
  const Ptype basic = unpromote(t);
  return basic == ROOK || basic == BISHOP ? 5 : 1;
}

template <Player P>
bool isInZone(Position square) {
  return square.isOnBoard() && square.isPromotionZone(P);
}

}  // namespace

template <Player P>
bool canDeclareWin(const NumEffectState& state) {
  const Position king = state.kingSquareOf(P);
  if (state.hasEffectAt(alt(P), king) || !isInZone<P>(king)) return false;

  int pieces = 0;
  int points = -1;  // the king is among the pieces in the zone but worth nothing
  // BLACK's zone is ranks 1-3 and WHITE's is ranks 7-9, so y runs from firstRank to firstRank + 2.
  const int firstRank = P == BLACK ? 1 : 7;
  for (int y = firstRank; y < firstRank + 3; ++y) {
    for (int x = 1; x <= 9; ++x) {
      const Piece piece = state.boardWord(Position(x, y));
      if (!piece.isPlayerPiece(P)) continue;
      ++pieces;
      points += declarationPoints(piece.ptype());
    }
  }
  // The count includes the king, so more than ten means at least ten other pieces; the king's one
  // point from declarationPoints is cancelled by the start value of -1.
  if (pieces <= 10) return false;

  // Pieces in hand count the same way, e.g. a rook and three pawns in hand add 5 + 3 = 8 points.
  for (const Ptype t : {GOLD, SILVER, KNIGHT, LANCE, PAWN, BISHOP, ROOK})
    points += declarationPoints(t) * state.handCount(P, t);
  return P == BLACK ? points > 27 : points > 26;
}

bool canDeclareWin(const NumEffectState& state) {
  return state.turn() == BLACK ? canDeclareWin<BLACK>(state) : canDeclareWin<WHITE>(state);
}

template <Player P>
bool isKingExposedByMove(const SimpleState& state, Ptype, Position from, Position to, Position ignored) {
  const Position king = state.kingSquareOf(P);
  // Square 0 means P has no king on the board, so nothing can be exposed.
  if (king.isPieceStand()) return false;
  const Offset step = BoardTable::shortOffsetNotKnight(from, king);
  // A zero step means from shares no rank, file or diagonal with the king; if to keeps the same
  // direction to the king, the piece stays on that line and still blocks it.
  if (step.isZero() || BoardTable::shortOffsetNotKnight(to, king) == step) return false;

  Position square = from + step;
  while (state.boardWord(square).isEmptyCell()) square += step;
  // Another piece already stands between from and the king, so vacating from opens nothing.
  if (square != king) return false;

  // Walk away from the king, past empty cells and the vacated ignored square, to the first piece
  // behind from; it exposes the king only if it is the opponent's and its type's effect from its
  // square reaches the king.
  square = from - step;
  while (state.boardWord(square).isEmptyCell() || square == ignored) square -= step;
  const Piece behind = state.boardWord(square);
  return behind.isOpponentPiece(P) && PtypeTable::effect(behind.ptypeO(), behind.square(), king).hasEffect();
}

template <Player P>
bool isEscapeAfterPawnDrop(const NumEffectState& state, Position king, int direction, Position pawn) {
  constexpr Player KING_OWNER = alt(P);
  const Position neighbour = king + blackOffset(static_cast<Direction>(direction)).rotate180If(KING_OWNER);
  // A square held by the king's own piece, or the board edge, is no escape.
  if (state.boardWord(neighbour).isPlayerPiece(KING_OWNER) || !neighbour.isOnBoard()) return false;

  const PieceMask attackers = state.attackersOf(P, neighbour);
  if (attackers.none()) return true;
  // Two or more attackers cannot all be cut off by the one pawn.
  if (attackers.hasMultipleBit()) return false;
  const Piece attacker = state.pieceWord(attackers.lowestNumber());
  if (attacker == PIECE_EMPTY) return false;
  // The only attacker's line to the neighbour runs through the pawn's square: the pawn cuts it.
  const Offset pawnToNeighbour = BoardTable::shortOffsetNotKnight(pawn, neighbour);
  // The neighbour is an escape only when attacker, pawn and neighbour lie on one line in that
  // order: the nonzero offset from pawn to neighbour equals the offset from attacker to pawn.
  return !pawnToNeighbour.isZero() && pawnToNeighbour == BoardTable::shortOffsetNotKnight(attacker.square(), pawn);
}

template <Player P>
bool isKingTrappedByPawnDrop(const NumEffectState& state, Position king, Position pawn) {
  // Direction U, the square in front of the king, holds the pawn.
  for (const int d : {UL, UR, L, R, DL, D, DR})
    if (isEscapeAfterPawnDrop<P>(state, king, d, pawn)) return false;
  return true;
}

// Explicit instantiations for both players, because the template bodies are defined only here.
template bool canDeclareWin<BLACK>(const NumEffectState&);
template bool canDeclareWin<WHITE>(const NumEffectState&);
template bool isKingExposedByMove<BLACK>(const SimpleState&, Ptype, Position, Position, Position);
template bool isKingExposedByMove<WHITE>(const SimpleState&, Ptype, Position, Position, Position);
template bool isEscapeAfterPawnDrop<BLACK>(const NumEffectState&, Position, int, Position);
template bool isEscapeAfterPawnDrop<WHITE>(const NumEffectState&, Position, int, Position);
template bool isKingTrappedByPawnDrop<BLACK>(const NumEffectState&, Position, Position);
template bool isKingTrappedByPawnDrop<WHITE>(const NumEffectState&, Position, Position);

}  // namespace zuk::state

// Quiet attacks on the opponent's golds, silvers and knights: a pawn in front of the target
// (pushed or dropped), other cheap drops there, lances further back on the file, knights onto the
// squares from which they fork the target, and moves beside a silver. The square in front of
// the target is judged with the opponent's count less the ignored attackers and, where the plain
// counts are not decisive, P's supporters behind its attackers.

#include "move_generation/move_to.h"
#include "rating/piece_reach.h"
#include "search/quiescence_move_generator.h"
#include "search/quiescence_square_terms.h"

#include <array>

namespace zuk::search {
namespace {

using move_generation::MoveStore;
using move_generation::MoveVector;
using namespace quiescence_terms;

// The two squares from which P's knight attacks a target: the higher file first, as P sees it.
template <Player P>
std::array<Position, 2> knightSquares(Position target) {
  return {target + Offset(1, 2).rotate180If(P), target + Offset(-1, 2).rotate180If(P)};
}

template <Player P>
Move pawnPush(Position from, Position to) {
  return Move(from, to, PAWN, PTYPE_EMPTY, false, P);
}

// P's count on the empty square in front of a target: its attackers, one more when a bishop
// of P already attacks the target itself (the target cannot simply stay), and the supporters
// behind when the opponent's count would match or beat the count so far.
template <Player P>
int frontCount(const state::NumEffectState& state, Position front, Position target, int opponent) {
  using G = QuiescenceMoveGenerator<P>;
  const int own = G::ownCount(state, front) + (bishopKindAttacks<P>(state, target) ? 1 : 0);
  return G::withXraySupport(state, front, own, opponent);
}

// Whether the piece of the opponent's `target` reaches a square of its own king's 3x3 block.
template <Player P>
bool guardsKing(const state::NumEffectState& state, Piece target) {
  const Piece king = state.kingPiece(alt(P));
  if (!king.isOnBoard()) return false;
  return rating::coversKingBlock(state, target.ptypeO(), target.square(), king.square());
}

}  // namespace

template <Player P>
void QuiescenceMoveGenerator<P>::attackGold(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                            MoveVector& out) {
  const bool knightInHand = state.hasPieceOnStand(P, KNIGHT);
  for (PieceMask golds = opponentPiecesOf<P>(state, GOLD); golds.any();) {
    const Position gold = state.pieceWord(golds.takeOneBit()).square();
    const Position front = quiescence_terms::behind<P>(gold);
    if (!front.isOnBoard()) continue;
    if (state.boardWord(front).isEmptyCell()) {
      const int opponent = discountedOpponentCount(state, front, ignoredAttackers);
      int own = frontCount<P>(state, front, gold, opponent);
      const Position back = quiescence_terms::behind<P>(front);
      bool drops = true;
      if (!front.isPromotionZone(P)) {
        if (own < opponent && !(back.isOnBoard() && bishopKindAttacks<P>(state, back))) {
          drops = false;
        } else if (back.isOnBoard() && holdsOwnPawn<P>(state, back)) {
          append(out, pawnPush<P>(back, front));
          ++own;
        }
      }
      if (drops && own >= opponent) {
        if (pawnDropAllowedOnFile<P>(state, front)) append(out, Move(front, PAWN, P));
        if (state.hasPieceOnStand(P, LANCE)) append(out, Move(front, LANCE, P));
        if (state.hasPieceOnStand(P, SILVER)) append(out, Move(front, SILVER, P));
      }
      // Lances from further back, unless the opponent could answer with a pawn dropped between.
      const bool pawnCanBlock = state.hasPieceOnStand(alt(P), PAWN) && !state.isPawnMaskSet(alt(P), front.x());
      if (state.hasPieceOnStand(P, LANCE) && !pawnCanBlock) {
        for (Position square = back; state.boardWord(square).isEmptyCell(); square = quiescence_terms::behind<P>(square)) {
          if (ownCount(state, square) >= discountedOpponentCount(state, square, ignoredAttackers))
            append(out, Move(square, LANCE, P));
        }
      }
    }
    for (const Position square : knightSquares<P>(gold))
      moveKnightTo(state, ignoredAttackers, square, knightInHand, out);
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::attackSilver(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                              MoveVector& out) {
  const bool knightInHand = state.hasPieceOnStand(P, KNIGHT);
  for (PieceMask silvers = opponentPiecesOf<P>(state, SILVER); silvers.any();) {
    const Piece silver = state.pieceWord(silvers.takeOneBit());
    const Position square = silver.square();
    const Position front = quiescence_terms::behind<P>(square);
    if (front.isOnBoard() && state.boardWord(front).isEmptyCell()) {
      const int opponent = discountedOpponentCount(state, front, ignoredAttackers);
      const int own = frontCount<P>(state, front, square, opponent);
      const bool guards = guardsKing<P>(state, silver);
      if (own < opponent && !guards) continue;
      const Position back = quiescence_terms::behind<P>(front);
      if (!front.isPromotionZone(P) && back.isOnBoard() && holdsOwnPawn<P>(state, back))
        append(out, pawnPush<P>(back, front));
      if (pawnDropAllowedOnFile<P>(state, front)) append(out, Move(front, PAWN, P));
      // A silver that does not guard its king is only worth the pawn.
      if (!guards) continue;
      if (own >= opponent) {
        if (state.hasPieceOnStand(P, LANCE)) append(out, Move(front, LANCE, P));
        if (state.hasPieceOnStand(P, SILVER)) append(out, Move(front, SILVER, P));
      }
    }
    if (front.isOnBoard()) {
      for (const Position knight : knightSquares<P>(square))
        moveKnightTo(state, ignoredAttackers, knight, knightInHand, out);
    }
    // Beside the silver, where it cannot step back to: the higher file first for both players.
    for (const Position side : {square + Offset(1, 0), square + Offset(-1, 0)}) {
      if (!state.boardWord(side).isEmptyCell() || ownCount(state, side) < opponentCount(state, side)) continue;
      MoveVector moves;
      {
        MoveStore store(moves);
        move_generation::generateMovesToSquare<P>(state, side, store);
      }
      for (const Move move : moves) {
        if (move.isPromotion() || state.hasEffectByNumber(state.boardWord(move.from()).number(), square)) continue;
        append(out, move);
      }
    }
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::attackKnightWithPawn(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                                      MoveVector& out) {
  for (PieceMask knights = opponentPiecesOf<P>(state, KNIGHT) & ~state.promotedMask(); knights.any();) {
    const Position knight = state.pieceWord(knights.takeOneBit()).square();
    const Position front = quiescence_terms::behind<P>(knight);
    if (!front.isOnBoard() || !state.boardWord(front).isEmptyCell()) continue;
    const int opponent = discountedOpponentCount(state, front, ignoredAttackers);
    const int own = ownCount(state, front);
    const Position back = quiescence_terms::behind<P>(front);
    if (opponent <= own && !front.isPromotionZone(P) && back.isOnBoard() && holdsOwnPawn<P>(state, back))
      append(out, pawnPush<P>(back, front));
    if (pawnDropAllowedOnFile<P>(state, front) && opponent <= own + 1) append(out, Move(front, PAWN, P));
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::moveKnightTo(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                              Position square, bool knightInHand, MoveVector& out) {
  if (!square.isOnBoard() || !state.boardWord(square).isEmptyCell()) return;
  const int opponent = discountedOpponentCount(state, square, ignoredAttackers);
  int own = ownCount(state, square);
  if (opponent == 1 && (own == 1 || (knightInHand && own == 0))) {
    // The one defender may be tied elsewhere: a gold that guards a piece behind it which P
    // attacks at least as often, or a piece in front of the square that P's bishop attacks.
    const PieceMask golds = state.attackersOf(alt(P), square) & kindMask(GOLD);
    if (golds.any()) {
      const Position guarded = quiescence_terms::ahead<P>(state.pieceWord(golds.lowestNumber()).square());
      const Piece piece = state.boardWord(guarded);
      if (piece.isPlayerPiece(alt(P)) && opponentCount(state, guarded) <= ownCount(state, guarded)) ++own;
    }
    const Position front = quiescence_terms::ahead<P>(square);
    const Piece blocker = state.boardWord(front);
    if (blocker.isPlayerPiece(alt(P)) && state.hasEffectByNumber(blocker.number(), square) &&
        bishopKindAttacks<P>(state, front))
      ++own;
  }
  if (own < opponent) return;
  if (knightInHand) append(out, Move(square, KNIGHT, P));
  if (own == opponent) return;
  for (PieceMask knights = state.attackersOf(P, square) & kindMask(KNIGHT) & ~state.promotedMask(); knights.any();) {
    const Position from = state.pieceWord(knights.takeOneBit()).square();
    append(out, Move(from, square, KNIGHT, PTYPE_EMPTY, false, P));
  }
}

template void QuiescenceMoveGenerator<BLACK>::attackGold(const state::NumEffectState&, PieceMask, MoveVector&);
template void QuiescenceMoveGenerator<WHITE>::attackGold(const state::NumEffectState&, PieceMask, MoveVector&);
template void QuiescenceMoveGenerator<BLACK>::attackSilver(const state::NumEffectState&, PieceMask, MoveVector&);
template void QuiescenceMoveGenerator<WHITE>::attackSilver(const state::NumEffectState&, PieceMask, MoveVector&);
template void QuiescenceMoveGenerator<BLACK>::attackKnightWithPawn(const state::NumEffectState&, PieceMask,
                                                                   MoveVector&);
template void QuiescenceMoveGenerator<WHITE>::attackKnightWithPawn(const state::NumEffectState&, PieceMask,
                                                                   MoveVector&);
template void QuiescenceMoveGenerator<BLACK>::moveKnightTo(const state::NumEffectState&, PieceMask, Position, bool,
                                                           MoveVector&);
template void QuiescenceMoveGenerator<WHITE>::moveKnightTo(const state::NumEffectState&, PieceMask, Position, bool,
                                                           MoveVector&);

}  // namespace zuk::search

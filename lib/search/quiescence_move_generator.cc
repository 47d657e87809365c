/*
 * Implements the capture, promotion, king-move and escape sources of QuiescenceMoveGenerator. Each
 * source runs a lower-level generator into a local list, filters it by attack counts read before
 * the move, and appends what is left to the caller's list, never past its capacity. Some sources
 * also compose support moves of their own, such as rook slides and lance drops behind a pawn. The
 * explicit instantiations at the end fix the players and capture kinds that other files can link
 * against.
 */
#include "search/quiescence_move_generator.h"

#include "core/board_table.h"
#include "core/ptype_table.h"
#include "move_generation/all_moves.h"
#include "move_generation/attack_to_square.h"
#include "move_generation/escape.h"
#include "move_generation/move_to.h"
#include "move_generation/pin_attack.h"
#include "move_generation/promotion.h"

#include <cstdlib>

namespace zuk::search {
namespace {

using move_generation::MoveStore;
using move_generation::MoveVector;

// The piece mask is split into 32-bit halves; the kind's bits are shifted into the half that its
// maskIndex names.
PieceMask kindMask(Ptype kind) {
  return PieceMask(static_cast<uint64_t>(PtypeTable::maskBits(kind)) << (32 * PtypeTable::maskIndex(kind)));
}

int pieceValue(Ptype t) { return PtypeEvalTable::value(t); }

// Copies what a lower-level generator produced into the caller's list, as far as it has room.
void appendAll(const MoveVector& from, MoveVector& out) {
  for (const Move move : from) {
    if (out.size() == MoveVector::capacity()) return;
    out.push_back(move);
  }
}

template <Player P>
void lanceDropsBehind(const state::NumEffectState& state, Position square, MoveVector& out) {
  MoveVector drops;
  move_generation::generateLanceDropsToAttack<P>(state, square, drops);
  appendAll(drops, out);
}

template <Player P>
void escapesOf(const state::NumEffectState& state, Piece piece, MoveVector& local) {
  MoveStore store(local);
  move_generation::generateEscapeMoves<P>(state, piece, store);
}

// Whether every square strictly between two squares of one file or rank is empty.
bool emptyBetween(const state::NumEffectState& state, Position from, Position to) {
  const Offset step = BoardTable::unitStep(from, to);
  for (Position q = from + step; q != to; q += step) {
    if (!state.boardWord(q).isEmptyCell()) return false;
  }
  return true;
}

// Ranks 7-9 for BLACK, 1-3 for WHITE.
template <Player P>
bool onOwnBackRanks(Position square) {
  return P == BLACK ? square.y() >= 7 : square.y() <= 3;
}

}  // namespace

template <Player P>
template <Ptype T>
void QuiescenceMoveGenerator<P>::generateCaptures(const state::NumEffectState& state, MoveVector& out,
                                                  Piece sparedPiece) {
  PieceMask targets = state.onBoardMask(alt(P)) & state.effectedMask(P) & kindMask(T);
  // The spared piece is matched on its whole word, so only that exact piece is skipped.
  const bool spares = sparedPiece.isPiece() && sparedPiece.ptype() == T;
  for (; targets.any();) {
    const Piece target = state.pieceWord(targets.takeOneBit());
    if (spares && target.intValue() == sparedPiece.intValue()) continue;
    MoveVector captures;
    {
      MoveStore store(captures);
      move_generation::generateMovesToSquare<P>(state, target.square(), store);
    }
    appendAll(captures, out);
  }
  if constexpr (T == KNIGHT || T == BISHOP) {
    if (!state.hasPieceOnStand(P, LANCE)) return;
    // The scan starts at index 0, so it includes the caller's earlier moves, but it stops at the
    // size fixed here, so the lance drops it adds are not scanned again.
    const std::size_t examined = out.size();
    for (std::size_t i = 0; i < examined; ++i) {
      const Move move = out[i];
      // Only board moves of a piece that was a pawn, promoting or not, onto a square the opponent
      // defends get lance drops behind the pawn's origin.
      if (move.isDrop() || move.oldPtype() != PAWN || opponentCount(state, move.to()) == 0) continue;
      lanceDropsBehind<P>(state, move.from(), out);
    }
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::generateCapturesOnSquare(const state::NumEffectState& state, Position square,
                                                          MoveVector& out) {
  MoveVector moves;
  {
    MoveStore store(moves);
    move_generation::generateMovesToSquare<P>(state, square, store);
  }
  appendAll(moves, out);
}

template <Player P>
void QuiescenceMoveGenerator<P>::generatePromotions(const state::NumEffectState& state, PieceMask ignoredAttackers,
                                                    MoveVector& out) {
  MoveVector promotions;
  {
    MoveStore store(promotions);
    move_generation::generatePromotions<P>(state, store);
  }
  for (const Move move : promotions) {
    const Position to = move.to();
    const int opponent = discountedOpponentCount(state, to, ignoredAttackers);
    const int own = withXraySupport(state, to, ownCount(state, to), opponent);
    const bool pawnPromotes = move.ptype() == PPAWN;
    // Contested means the opponent attacks at most once more than P: own 0 against opponent 1
    // qualifies, own 1 against opponent 3 does not.
    if (pawnPromotes && opponent >= 1 && opponent <= own + 1) {
      const Position from = move.from();
      for (int number : {38, 39}) {
        const Piece rook = state.pieceWord(number);
        if (!rook.isOnBoard() || rook.owner() != P || rook.ptype() != ROOK) continue;
        if (rook.square().isPromotionZone(P)) continue;
        // The rook slides along its rank to the pawn's file. For BLACK, with the pawn moving from
        // (5,4) and a rook on (2,8), the meeting square is (5,8), and (3,8), (4,8) and (5,5) to
        // (5,7) must all be empty.
        const Position meeting(from.x(), rook.square().y());
        if (!state.boardWord(meeting).isEmptyCell()) continue;
        if (!emptyBetween(state, from, meeting) || !emptyBetween(state, rook.square(), meeting)) continue;
        append(out, Move(rook.square(), meeting, ROOK, PTYPE_EMPTY, false, P));
      }
      if (state.hasPieceOnStand(P, LANCE)) lanceDropsBehind<P>(state, from, out);
    }
    // The supports above stay in out even when the promotion itself fails here, as with own 0
    // against opponent 1.
    if (own > opponent || (own == opponent && pawnPromotes)) append(out, move);
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::generateKingMoves(const state::NumEffectState& state, MoveVector& out) {
  const Piece king = state.kingPiece(P);
  if (!king.isOnBoard()) return;
  MoveVector moves;
  move_generation::generatePieceMovesOfPlayer(P, state, king, moves);
  for (const Move move : moves) {
    // Only destinations the opponent does not attack at all are kept; support is not tested.
    if (opponentCount(state, move.to()) == 0) append(out, move);
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::escapeKing(const state::NumEffectState& state, MoveVector& out) {
  const Piece king = state.kingPiece(P);
  if (!king.isOnBoard()) return;
  MoveVector escapes;
  escapesOf<P>(state, king, escapes);
  for (const Move move : escapes) {
    const Position to = move.to();
    bool keep;
    if (move.isDrop()) {
      keep = ownCount(state, to) >= 1 || (move.ptype() == PAWN && opponentCount(state, to) >= 2);
    } else {
      // For a board move the mover itself attacks its destination, so a count of two or more means
      // at least one other supporter.
      keep = move.ptype() == KING || move.isCapture() || ownCount(state, to) >= 2 ||
             (move.ptype() == PAWN && opponentCount(state, to) >= 2);
    }
    if (keep) append(out, move);
  }
}

template <Player P>
bool QuiescenceMoveGenerator<P>::escapeKingForTakeBack(const state::NumEffectState& state, MoveVector& out,
                                                       bool kingMovesOnly) {
  const Piece king = state.kingPiece(P);
  if (!king.isOnBoard()) return false;
  MoveVector escapes;
  escapesOf<P>(state, king, escapes);
  MoveVector deferred;
  Position lastDeferred = Position::STAND();
  bool wayOut = false;
  for (const Move move : escapes) {
    // Any king move counts as a way out, without testing its square.
    if (!move.isDrop() && move.from() == king.square()) {
      wayOut = true;
    } else if (move.isCapture()) {
      append(out, move);
    } else {
      const int opponent = opponentCount(state, move.to());
      if (opponent >= supporters(state, move)) continue;
      if (!kingMovesOnly && opponent == 1) {
        wayOut = true;
      } else if (move.to() != lastDeferred) {
        deferred.push_back(move);
        lastDeferred = move.to();
      }
    }
  }
  // Captures appended above stay in out even when a way out is reported.
  if (wayOut) return true;
  appendAll(deferred, out);
  return false;
}

template <Player P>
bool QuiescenceMoveGenerator<P>::hasSafeEscape(const state::NumEffectState& state, Piece piece, MoveVector& out) {
  const Position square = piece.square();
  MoveVector moves;
  move_generation::generatePieceMovesOfPlayer(P, state, piece, moves);
  const PieceMask longRange(uint64_t{0xff} << 32);
  const bool longAttack = (state.attackersOf(alt(P), square) & longRange).any();
  const bool exposed =
      ownCount(state, square) == 0 && (opponentCount(state, square) >= 2 || state.hasAdditionalEffect(square, alt(P)));
  const Ptype kind = unpromote(piece.ptype());
  const bool major = kind == BISHOP || kind == ROOK;
  for (const Move move : moves) {
    if (move.isCapture()) continue;
    const Position to = move.to();
    const bool attacked =
        longAttack ? state.hasEffectIgnoringSquare<alt(P)>(to, square) : opponentCount(state, to) >= 1;
    if (!attacked) {
      const bool oneStep = std::abs(to.x() - square.x()) <= 1 && std::abs(to.y() - square.y()) <= 1;
      // A rook or bishop, promoted or not, that is exposed and only steps one square into P's back
      // ranks is not counted as safe; the move is appended and the scan goes on.
      if (!(major && exposed && onOwnBackRanks<P>(to) && oneStep)) return true;
    }
    // Unsafe moves are appended; the first safe one returns true without being appended.
    append(out, move);
  }
  return false;
}

template <Player P>
void QuiescenceMoveGenerator<P>::escapePiece(const state::NumEffectState& state, Piece piece, MoveVector& out,
                                             bool defendOnly) {
  const Position square = piece.square();
  const Piece cheapest = state.selectCheapPiece(state.attackersOf(alt(P), square));
  const Ptype attackerType = cheapest.isPiece() ? unpromote(cheapest.ptype()) : PTYPE_EMPTY;
  const int attackerValue = cheapest.isPiece() ? pieceValue(attackerType) : 0;
  if (!defendOnly) {
    MoveVector escapes;
    escapesOf<P>(state, piece, escapes);
    for (const Move move : escapes) {
      bool keep;
      if (move.isDrop()) {
        keep = move.ptype() == PAWN && ownCount(state, move.to()) >= 1;
      } else if (move.from() == square) {
        keep = !move.isCapture() && !move.isPromotion();
      } else {
        // Another piece moving in needs one supporter besides itself and must be worth no more
        // than the cheapest attacker.
        keep = ownCount(state, move.to()) >= 2 && pieceValue(move.ptype()) <= attackerValue && !move.isCapture() &&
               !move.isPromotion();
      }
      if (keep) append(out, move);
    }
  }
  // Defending moves are sought only against a lone non-pawn attacker of an undefended piece whose
  // value exceeds the attacker's by at most 511.
  if (!cheapest.isPiece() || attackerType == PAWN || pieceValue(piece.ptype()) - attackerValue > 511 ||
      ownCount(state, square) != 0 || opponentCount(state, square) != 1)
    return;
  MoveVector defences;
  move_generation::generateMovesAttackingSquare<P>(state, square, defences);
  for (const Move move : defences) {
    const Position to = move.to();
    bool keep;
    if (move.isDrop()) {
      keep = (move.ptype() == PAWN || move.ptype() == LANCE) &&
             (opponentCount(state, to) == 0 || ownCount(state, to) >= 1);
    } else {
      keep = ownCount(state, to) > opponentCount(state, to) && !move.isCapture() && !move.isPromotion();
    }
    if (keep) append(out, move);
  }
  const PieceMask bishops = state.attackersOf(alt(P), square) & kindMask(BISHOP);
  if (bishops.none() || !state.hasPieceOnStand(P, BISHOP)) return;
  const Position bishop = state.pieceWord(bishops.lowestNumber()).square();
  const Offset step = BoardTable::unitStep(square, bishop);
  // The step points from the piece towards the bishop, so the walk runs on past the attacker until
  // the first square that is not empty. The first empty square P covers gets a bishop drop that
  // faces the attacker along the same line.
  for (Position q = bishop + step; state.boardWord(q).isEmptyCell(); q += step) {
    if (ownCount(state, q) >= 1) {
      append(out, Move(q, BISHOP, P));
      return;
    }
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::escapeFromPawnPush(const state::NumEffectState& state, Move lastMove,
                                                    MoveVector& out) {
  const Position pawn = lastMove.to();
  // The square the opponent's pushed pawn now attacks.
  const Position front(pawn.x(), pawn.y() + (P == BLACK ? 1 : -1));
  if (!front.isOnBoard()) return;
  const Piece piece = state.boardWord(front);
  if (!piece.isPlayerPiece(P)) return;
  MoveVector escapes;
  escapesOf<P>(state, piece, escapes);
  for (const Move move : escapes) {
    const int own = ownCount(state, move.to());
    const int opponent = opponentCount(state, move.to());
    if (own < opponent) continue;
    // Capturing the pushed pawn needs strictly more attackers; other captures may be level, and
    // promotions are left out.
    const bool keep = move.to() == pawn ? own > opponent : (own > opponent || move.isCapture()) && !move.isPromotion();
    if (keep) append(out, move);
  }
}

template <Player P>
void QuiescenceMoveGenerator<P>::escapeAttackedPieces(const state::NumEffectState& state, MoveVector& out) {
  const PieceMask attacked = state.onBoardMask(P) & state.effectedMask(alt(P));
  const PieceMask majors = attacked & (kindMask(ROOK) | kindMask(BISHOP));
  for (int number : {38, 39, 36, 37}) {
    if (majors.test(number)) escapePiece(state, state.pieceWord(number), out, false);
  }
  // When any rook or bishop is attacked, the lesser pieces are not looked at.
  if (majors.any()) return;
  // Only the lowest-numbered attacked piece of the first kind in this order is handled; lances,
  // pawns and promoted knights are only defended.
  for (const Ptype kind : {GOLD, SILVER, KNIGHT, LANCE, PAWN}) {
    const PieceMask ofKind = attacked & kindMask(kind);
    if (ofKind.none()) continue;
    const Piece piece = state.pieceWord(ofKind.lowestNumber());
    const bool defendOnly = kind == LANCE || kind == PAWN || (kind == KNIGHT && piece.isPromoted());
    escapePiece(state, piece, out, defendOnly);
    return;
  }
}

// Instantiating the class does not instantiate the member template generateCaptures, so its kinds
// are instantiated one by one below.
template class QuiescenceMoveGenerator<BLACK>;
template class QuiescenceMoveGenerator<WHITE>;

#define ZUK_QUIESCENCE_CAPTURES(P, T) \
  template void QuiescenceMoveGenerator<P>::generateCaptures<T>(const state::NumEffectState&, MoveVector&, Piece);
#define ZUK_QUIESCENCE_CAPTURES_BOTH(T) ZUK_QUIESCENCE_CAPTURES(BLACK, T) ZUK_QUIESCENCE_CAPTURES(WHITE, T)
ZUK_QUIESCENCE_CAPTURES_BOTH(PAWN)
ZUK_QUIESCENCE_CAPTURES_BOTH(LANCE)
ZUK_QUIESCENCE_CAPTURES_BOTH(KNIGHT)
ZUK_QUIESCENCE_CAPTURES_BOTH(SILVER)
ZUK_QUIESCENCE_CAPTURES_BOTH(BISHOP)
ZUK_QUIESCENCE_CAPTURES_BOTH(ROOK)
ZUK_QUIESCENCE_CAPTURES_BOTH(GOLD)
#undef ZUK_QUIESCENCE_CAPTURES_BOTH
#undef ZUK_QUIESCENCE_CAPTURES

}  // namespace zuk::search

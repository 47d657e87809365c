/*
 * Static exchange evaluation: the material a move gains once both sides have traded captures on
 * its target square for as long as each finds it worthwhile. Each side's capturers are gathered
 * cheapest first, with pieces lined up behind them appended. exchangeValue then plays the captures
 * alternately, opponent first, records the running balance and walks back choosing where each side
 * stops. exchangeBalance works in BLACK's frame and computeSee negates it for WHITE, so the result
 * is the mover's gain; computeSeeWithPins instead drops capturers whose capture would expose their
 * king.
 */
#include "eval/see.h"

#include "core/board_table.h"
#include "core/ptype_eval_table.h"
#include "core/ptype_table.h"
#include "state/move_orderings.h"
#include "state/position_classifiers.h"

#include <algorithm>

namespace zuk::eval {

using state::NumEffectState;

namespace {

// Kinds from PAWN onward in the type order are the unpromoted kinds that can promote; gold, king
// and the promoted kinds are excluded.
constexpr bool canPromoteInExchange(Ptype t) { return t >= PAWN; }

// What the move itself gains for BLACK: the captured piece and the promotion.
int moveValue(Move move) {
  // A drop captures nothing and cannot promote.
  if (move.isDrop()) return 0;
  int value = PtypeEvalTable::captureValue(move.capturePtypeOSafe());
  if (move.isPromotion()) value += PtypeEvalTable::promoteValue(move.ptypeO());
  return value;
}

// One capture on `to` by `capturer` of player S: the balance change, with `onSquare` becoming
// the capturer's kind, promoted when the square or its origin lies in S's zone.
template <Player S>
int captureOn(Position to, const PtypeOSquare& capturer, PtypeO& onSquare) {
  int change = PtypeEvalTable::captureValue(onSquare);
  PtypeO kind = capturer.ptypeO;
  // Promotion is assumed whenever it is allowed, by the square captured on or the capturer's
  // origin; onSquare is updated so the next capture takes the capturer as it then stands.
  if (canPromoteInExchange(getPtype(kind)) && (to.isPromotionZone(S) || capturer.square.isPromotionZone(S))) {
    kind = promote(kind);
    change += PtypeEvalTable::promoteValue(kind);
  }
  onSquare = kind;
  return change;
}

// Appends P's pieces of the mask in piece-number order.
void appendPieces(const NumEffectState& state, PieceMask pieces, ExchangeList& out) {
  while (pieces.any()) out.pushBack(PtypeOSquare::fromPiece(state.pieceWord(pieces.takeOneBit())));
}

// The first piece on the line from `square` away from `target`, if any.
Piece firstPieceBehind(const NumEffectState& state, Position target, Position square) {
  // A zero step means the two squares share no line the table gives, so nothing is reported
  // behind.
  const Offset step = BoardTable::shortOffsetNotKnight(target, square);
  if (step.isZero()) return PIECE_EDGE;
  Position p = square + step;
  while (state.boardWord(p).isEmptyCell()) p += step;
  return state.boardWord(p);
}

template <Player P>
void collectCapturersAfter(const NumEffectState& state, Position to, Piece moving, const PieceMask& opponentMask,
                           ExchangeList& mover, ExchangeList& opponent) {
  constexpr Player O = alt(P);
  // Opponent capturers exclude opponentMask; with none the exchange is empty and mover stays
  // empty.
  appendPieces(state, state.attackersOf(O, to) - opponentMask, opponent);
  if (opponent.empty()) return;
  state::sortAttackersByValue(opponent);

  PieceMask own = state.attackersOf(P, to);
  if (moving.isPiece()) own.reset(moving.number());
  // The mover answers at most one capture per opponent capturer, so with at least as many direct
  // attackers the pieces behind them are not needed.
  if (static_cast<std::size_t>(own.countBit()) >= opponent.size()) {
    appendPieces(state, own, mover);
    state::sortAttackersByValue(mover);
    return;
  }
  // X-ray pieces go after the sorted direct attackers, since each can capture only once the piece
  // in front of it has; those behind the moved piece and each own attacker come first, then, if
  // the mover is still short, P's pieces behind the opponent's capturers.
  ExchangeList xray;
  if (moving.isPiece()) collectXrayPieces(state, P, to, moving.square(), xray);
  while (own.any()) {
    const Piece piece = state.pieceWord(own.takeOneBit());
    mover.pushBack(PtypeOSquare::fromPiece(piece));
    collectXrayPieces(state, P, to, piece.square(), xray);
  }
  state::sortAttackersByValue(mover);
  mover.pushRange(xray.begin(), xray.end());
  if (mover.size() >= opponent.size()) return;
  xray.clear();
  for (const PtypeOSquare& entry : opponent) collectXrayPieces(state, P, to, entry.square, xray);
  mover.pushRange(xray.begin(), xray.end());
}

// Whether a capturer of X on `to` may take part: kings always; for a board move from `from`, a
// piece whose capture keeps its king covered; for a drop, a piece that is not pinned or that
// captures along its own pin line.
template <Player X>
bool mayRecapture(const NumEffectState& state, const PtypeOSquare& entry, Position to, Position from, bool drop) {
  if (getPtype(entry.ptypeO) == KING) return true;
  if (!drop) return !state::isKingExposedByMove<X>(state, getPtype(entry.ptypeO), entry.square, to, from);
  const Piece piece = state.boardWord(entry.square);
  if (!state.pinMask(X).test(piece.number())) return true;
  const Position king = state.kingSquareOf(X);
  // Offsets are taken in BLACK's frame; a pinned piece may still capture when `to` lies in the
  // same direction from its king as the piece does, along its pin line.
  const Offset toTarget = X == BLACK ? to - king : king - to;
  const Offset toPiece = X == BLACK ? entry.square - king : king - entry.square;
  return BoardTable::shortDirection(toTarget) == BoardTable::shortDirection(toPiece);
}

template <Player X>
void keepPermittedCapturers(const NumEffectState& state, ExchangeList& list, Position to, Position from, bool drop) {
  // Compacts in place and keeps the order of the permitted entries.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < list.size(); ++i)
    if (mayRecapture<X>(state, list[i], to, from, drop)) list[kept++] = list[i];
  list.resize(kept);
}

}  // namespace

void collectXrayPieces(const NumEffectState& state, Player player, Position target, Position square,
                       ExchangeList& out) {
  // Walks from `square` away from `target`, collecting the player's pieces whose move reaches
  // `target`, and stops at the first occupied cell that is not one.
  const Offset step = BoardTable::shortOffsetNotKnight(target, square);
  if (step.isZero()) return;
  for (Position p = square + step;; p += step) {
    const Piece piece = state.boardWord(p);
    if (piece.isEmptyCell()) continue;
    if (!piece.isPlayerPiece(player) || !PtypeTable::effect(piece.ptypeO(), p, target).hasEffect()) return;
    out.pushBack(PtypeOSquare::fromPiece(piece));
  }
}

template <Player P>
void collectCapturersOfDrop(const NumEffectState& state, Position to, const PieceMask& opponentMask,
                            ExchangeList& mover, ExchangeList& opponent) {
  // With no moving piece, nothing is removed from P's attackers and no x-ray is sought behind an
  // origin.
  collectCapturersAfter<P>(state, to, PIECE_EMPTY, opponentMask, mover, opponent);
}

template <Player P>
void collectCapturers(const NumEffectState& state, Move move, const PieceMask& opponentMask, ExchangeList& mover,
                      ExchangeList& opponent) {
  collectCapturersAfter<P>(state, move.to(), state.boardWord(move.from()), opponentMask, mover, opponent);
}

template <Player P>
int exchangeValue(Position to, PtypeO onSquare, const ExchangeList& mover, const ExchangeList& opponent) {
  constexpr Player O = alt(P);
  const std::size_t m = mover.size();
  const std::size_t q = opponent.size();
  // Without an opponent capturer the moved piece stays and the exchange adds nothing.
  if (q == 0) return 0;
  // Balances before each capture: even entries before the opponent's, odd before the mover's.
  int balances[2 * ExchangeList::capacity() + 1];
  int count = 0;
  int balance = 0;
  balances[count++] = balance;
  // The loop ends when the mover has no capturer left after an opponent's capture, or the opponent
  // has none left after the mover's; the array fits the most balances this allows.
  for (std::size_t i = 0;; ++i) {
    balance += captureOn<O>(to, opponent[i], onSquare);
    balances[count++] = balance;
    if (i == m) break;
    balance += captureOn<P>(to, mover[i], onSquare);
    balances[count++] = balance;
    if (i + 1 == q) break;
  }
  // Backward: each side stops where going on would be worse for it.
  int value = balances[count - 1];
  // Example for P = BLACK with balances 0, -1000, -200: value starts at -200. j = 1 is BLACK's
  // turn, so max(-200, -1000) = -200; j = 0 is WHITE's, so min(-200, 0) = -200.
  for (int j = count - 2; j >= 0; --j) {
    const bool opponentNext = j % 2 == 0;
    if (opponentNext == (P == BLACK))
      value = std::min(value, balances[j]);
    else
      value = std::max(value, balances[j]);
  }
  return value;
}

template <Player P>
int exchangeBalance(const NumEffectState& state, Move move, const PieceMask& ownMask, const PieceMask& opponentMask) {
  ExchangeList mover;
  ExchangeList opponent;
  if (move.isDrop())
    collectCapturersOfDrop<P>(state, move.to(), opponentMask, mover, opponent);
  else
    collectCapturers<P>(state, move, opponentMask, mover, opponent);
  // The exchange starts with the moved piece's kind on `to`; moveValue adds the capture and
  // promotion of the move itself.
  return moveValue(move) + exchangeValue<P>(move.to(), move.ptypeO(), mover, opponent);
}

int computeSee(const NumEffectState& state, Move move, const PieceMask& ownMask, const PieceMask& opponentMask) {
  if (move.player() == BLACK) return exchangeBalance<BLACK>(state, move, ownMask, opponentMask);
  // Negating WHITE's BLACK-frame balance gives the mover's gain in both cases.
  return -exchangeBalance<WHITE>(state, move, ownMask, opponentMask);
}

template <Player P>
int computeSeeWithPins(const NumEffectState& state, Move move) {
  constexpr Player O = alt(P);
  const int value = moveValue(move);
  const Position to = move.to();
  const Position from = move.from();
  const bool drop = move.isDrop();
  ExchangeList mover;
  ExchangeList opponent;
  if (!drop) {
    // The piece that the moving piece uncovers behind it joins its owner's capturers.
    const Piece behind = firstPieceBehind(state, to, from);
    if (behind.isPiece()) {
      const Direction d = BoardTable::longDirection(Offset32(to, behind.square()).blackOffset32(behind.owner()));
      if (PtypeTable::hasMove(behind.ptype(), d))
        (behind.owner() == P ? mover : opponent).pushBack(PtypeOSquare::fromPiece(behind));
    }
  }
  appendPieces(state, state.attackersOf(O, to), opponent);
  if (opponent.empty()) return value;
  PieceMask own = state.attackersOf(P, to);
  if (!drop) own.reset(state.boardWord(from).number());
  appendPieces(state, own, mover);

  keepPermittedCapturers<P>(state, mover, to, from, drop);
  keepPermittedCapturers<O>(state, opponent, to, from, drop);
  state::sortAttackersByValue(mover);
  state::sortAttackersByValue(opponent);
  // Checked again after filtering, since every opponent capturer may have been removed; the move's
  // own gain is then the result.
  if (opponent.empty()) return value;
  return value + exchangeValue<P>(to, move.ptypeO(), mover, opponent);
}

#define ZUK_SEE_INSTANTIATE(P)                                                                                    \
  template int exchangeBalance<P>(const NumEffectState&, Move, const PieceMask&, const PieceMask&);               \
  template int computeSeeWithPins<P>(const NumEffectState&, Move);                                                \
  template void collectCapturersOfDrop<P>(const NumEffectState&, Position, const PieceMask&, ExchangeList&,       \
                                          ExchangeList&);                                                         \
  template void collectCapturers<P>(const NumEffectState&, Move, const PieceMask&, ExchangeList&, ExchangeList&); \
  template int exchangeValue<P>(Position, PtypeO, const ExchangeList&, const ExchangeList&);
ZUK_SEE_INSTANTIATE(BLACK)
ZUK_SEE_INSTANTIATE(WHITE)
#undef ZUK_SEE_INSTANTIATE

}  // namespace zuk::eval

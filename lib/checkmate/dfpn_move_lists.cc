/*
 * Builds the move lists of the mate search's nodes. generateDfpnChecks serves attack nodes and
 * generateDfpnEscapes serves defence nodes. Each appends to the MoveVector the caller passes,
 * sorts only the moves it appended with sortDfpnMoves, and then adds the non-promoting twins
 * through promoteTwin. Every append made here first asks hasRoom, so a full vector stops growing.
 * moveGivesCheck tests a move before it is made, from the piece's reach and the opponent's pin
 * mask.
 */
#include "checkmate/dfpn_move_lists.h"

#include <algorithm>

#include "checkmate/dfpn_move_order.h"
#include "core/board_table.h"
#include "core/ptype_table.h"
#include "move_generation/escape.h"
#include "move_generation/generate_checks.h"

namespace zuk::checkmate {

using move_generation::MoveStore;
using move_generation::MoveVector;
using move_generation::promoteTwin;
using state::NumEffectState;

namespace {

// Ranks counted from the mover's side: 1 is the farthest rank, 2 the one before it.
template <Player P>
int rankFromFar(Position square) {
  // For BLACK the y coordinate already counts from the far side. WHITE mirrors it, so y = 9 gives
  // 1 and y = 8 gives 2.
  return P == BLACK ? square.y() : 10 - square.y();
}

// A promoting move of P whose plain twin the lists may add.
template <Player P>
bool mayHaveTwin(Move m) {
  if (!m.isPromotion()) return false;
  switch (m.ptype()) {
    // A pawn gets no twin on the farthest rank (1). Any other promoting pawn move qualifies.
    case PPAWN: return rankFromFar<P>(m.to()) != 1;
    // A lance gets a twin only on rank 2, so promotions on rank 1 or rank 3 give false.
    case PLANCE: return rankFromFar<P>(m.to()) == 2;
    case PBISHOP:
    case PROOK: return true;
    default: return false;
  }
}

// True while a slot is free. The appends below stop at false instead of overrunning the capacity.
bool hasRoom(const MoveVector& moves) { return moves.size() < MoveVector::capacity(); }

}  // namespace

template <Player P>
bool moveGivesCheck(const NumEffectState& state, Move move) {
  const Position king = state.kingSquareOf(alt(P));
  const Position to = move.to();
  // reach says how a piece of this type standing on `to` attacks the king square. An unblockable
  // effect checks at once, while a blockable one needs the line between to be empty.
  const EffectContent reach = PtypeTable::effect(newPtypeO(P, move.ptype()), to, king);
  if (reach.hasUnblockableEffect()) return true;
  if (reach.hasBlockableEffect()) {
    const Offset step = reach.offset();
    Position square = to + step;
    while (square != king && state.boardWord(square).isEmptyCell()) square += step;
    if (square == king) return true;
  }
  // A drop has no origin, so it cannot uncover a line.
  if (move.isDrop()) return false;
  const Piece mover = state.boardWord(move.from());
  // A discovered check is possible only when the moving piece is marked in pinMask(alt(P)).
  if (!mover.isPiece() || !state.pinMask(alt(P)).test(mover.number())) return false;
  // The line opens only if the piece leaves it. If the long direction to the king is the same from
  // origin and destination, the piece still blocks.
  return BoardTable::longDirection(Offset32(move.from(), king)) != BoardTable::longDirection(Offset32(to, king));
}

template <Player P>
void generateDfpnChecks(const NumEffectState& state, MoveVector& moves, bool& pawnDropMateLeftOut) {
  constexpr Player D = alt(P);
  const Position defenderKing = state.kingSquareOf(D);
  // first marks where this call's moves begin, so earlier entries are neither sorted nor scanned
  // for twins.
  Move* const first = moves.end();
  const Position ownKing = state.kingSquareOf(P);
  // When P's own king is attacked, only escapes that also check are kept, and no twins are added.
  if (ownKing.isOnBoard() && state.hasEffectAt(D, ownKing)) {
    MoveVector escapes;
    {
      MoveStore store(escapes);
      move_generation::generateEscapeMovesSimple<P>(state, store);
    }
    for (const Move m : escapes) {
      if (!hasRoom(moves)) break;
      if (moveGivesCheck<P>(state, m)) moves.pushBack(m);
    }
  } else {
    // pawnDropMateLeftOut is touched only in this branch.
    move_generation::generateChecks<P>(state, defenderKing, moves, pawnDropMateLeftOut);
    const PieceMask pinned = state.pinMask(D);
    // The bound is fixed before twins are appended, so a twin is never scanned for a twin of its
    // own.
    const std::size_t generated = moves.size();
    for (std::size_t i = first - moves.begin(); i < generated; ++i) {
      const Move m = moves[i];
      if (!mayHaveTwin<P>(m)) continue;
      const Ptype plain = unpromote(m.ptype());
      const bool reaches = PtypeTable::effect(newPtypeO(P, plain), m.to(), defenderKing).hasEffect();
      // A twin is kept if the plain piece on the same square still reaches the king, or if the
      // mover is pinned for a discovery. For example, a bishop promoting to check orthogonally
      // adjacent is dropped unless pinned, since the plain bishop does not reach.
      if (!reaches && !pinned.test(state.boardWord(m.from()).number())) continue;
      if (!hasRoom(moves)) break;
      moves.pushBack(promoteTwin(m));
    }
  }
  sortDfpnMoves<P>(state, first, moves.end());
}

template <Player P>
void generateDfpnEscapes(const NumEffectState& state, bool fullWidth, Position captureSquare, MoveVector& moves) {
  constexpr Player D = alt(P);
  Move* const first = moves.end();
  // first is for sorting and start is for the index scans; both mark the first appended escape.
  const std::size_t start = moves.size();
  bool takeFirst = false;
  if (captureSquare.isOnBoard() && state.hasEffectAt(D, captureSquare)) {
    PieceMask others = state.attackersOf(D, captureSquare);
    others.reset(Piece::kingNumber(D));
    // takeFirst holds when a defender piece other than the king attacks the square, or when the
    // king alone does and P has no effect there.
    takeFirst = others.any() || !state.hasEffectAt(P, captureSquare);
  }
  if (takeFirst) {
    MoveVector narrow;
    {
      MoveStore store(narrow);
      move_generation::generateEscapeMovesSimpleCheapest<D>(state, store);
    }
    // Only the cheapest escapes that land on captureSquare are kept. If none does, the narrow list
    // is empty.
    for (const Move m : narrow)
      if (m.to() == captureSquare && hasRoom(moves)) moves.pushBack(m);
  } else {
    MoveStore store(moves);
    move_generation::generateEscapeMovesSimpleCheapest<D>(state, store);
  }
  // The narrow list is sorted alone, and the extra escapes are sorted among themselves before they
  // are appended, so the narrow moves stay in front.
  sortDfpnMoves<D>(state, first, moves.end());
  if (!fullWidth) return;

  MoveVector all;
  {
    MoveStore store(all);
    move_generation::generateEscapeMovesSimple<D>(state, store);
  }
  sortDfpnMoves<D>(state, all.begin(), all.end());
  const std::size_t narrowEnd = moves.size();
  for (const Move m : all) {
    const Move* narrowFirst = moves.begin() + start;
    const Move* narrowLast = moves.begin() + narrowEnd;
    // Escapes already in the narrow range are skipped, so no move is listed twice.
    if (std::find(narrowFirst, narrowLast, m) != narrowLast) continue;
    if (!hasRoom(moves)) break;
    moves.pushBack(m);
  }
  // listed bounds the twin scan. Any promoting escape that mayHaveTwin accepts gets its twin, with
  // no reach test.
  const std::size_t listed = moves.size();
  for (std::size_t i = start; i < listed; ++i) {
    if (!mayHaveTwin<D>(moves[i])) continue;
    if (!hasRoom(moves)) break;
    moves.pushBack(promoteTwin(moves[i]));
  }
}

template bool moveGivesCheck<BLACK>(const NumEffectState&, Move);
template bool moveGivesCheck<WHITE>(const NumEffectState&, Move);
template void generateDfpnChecks<BLACK>(const NumEffectState&, MoveVector&, bool&);
template void generateDfpnChecks<WHITE>(const NumEffectState&, MoveVector&, bool&);
template void generateDfpnEscapes<BLACK>(const NumEffectState&, bool, Position, MoveVector&);
template void generateDfpnEscapes<WHITE>(const NumEffectState&, bool, Position, MoveVector&);

}  // namespace zuk::checkmate

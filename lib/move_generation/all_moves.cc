#include "move_generation/all_moves.h"

#include "core/board_table.h"
#include "move_generation/drop.h"
#include "move_generation/escape.h"
#include "move_generation/piece_on_board.h"
#include "state/exchange_helpers.h"
#include "state/position_classifiers.h"

#include <bit>

namespace zuk::move_generation {
namespace {

// Calls f with each piece of P on the board among the slots, in increasing number.
template <Player P, class F>
[[gnu::always_inline]] inline void forEachOnBoard(const state::NumEffectState& state, PieceMask slots, F&& f) {
  for (uint64_t m = (state.onBoardMask(P) & slots).toU64(); m != 0; m &= m - 1) f(state.pieceWord(std::countr_zero(m)));
}

// Bit 3 of a piece's type is set while it is unpromoted.
inline bool isUnpromoted(Piece piece) { return (piece.intValue() & (8 << 16)) != 0; }

template <Player P>
inline bool isInCheck(const state::NumEffectState& state) {
  const Position king = state.kingSquareOf(P);
  return !king.isPieceStand() && state.hasEffectAt(alt(P), king);
}

// The filter of the board moves of a side that is not in check. The generators already keep
// pinned pieces on their line and the king off attacked squares; the tests are repeated because
// they cost next to nothing and this list is what the searches trust as legal at the root.
template <Player P>
inline bool isSafeBoardMove(const state::NumEffectState& state, Move move, PieceMask pinned) {
  if (move.ptype() == KING) return !state.hasEffectAt(alt(P), move.to());
  const Position from = move.from();
  if (!pinned.test(state.boardWord(from).number())) return true;
  const Position king = state.kingSquareOf(P);
  return BoardTable::shortDirection<P>(king, move.to()) == BoardTable::shortDirection<P>(king, from);
}

// Whether the plain twin of a promoting move is a legal move too (the generators leave it out).
template <Player P>
inline bool needsPlainTwin(Move move) {
  if (!move.isPromotion()) return false;
  switch (move.ptype()) {
    case PPAWN: return relativeRank<P>(move.to().index()) != 1;
    case PLANCE: return relativeRank<P>(move.to().index()) == 2;
    case PBISHOP:
    case PROOK: return true;
    default: return false;
  }
}

// Closes the list up over the moves from index `first` on that fail the test.
template <class Keep>
inline void keepOnly(MoveVector& moves, size_t first, Keep&& keep) {
  Move* kept = moves.begin() + first;
  for (const Move* m = kept; m != moves.end(); ++m)
    if (keep(*m)) *kept++ = *m;
  moves.setEnd(kept);
}

}  // namespace

template <Player P>
bool isPawnDropMate(const state::NumEffectState& state, Position to) {
  constexpr Player O = alt(P);
  const Position king = state.kingSquareOf(O);
  // The pawn attacks only the square in front of it: anything else gives no check at all.
  if (king != to + Offset::makeDirect(P == BLACK ? -1 : 1)) return false;
  if (!state.hasEffectAt(P, to)) return false;         // the king takes the pawn
  if ((state.king8Info(O) >> 8) & 0xff) return false;  // the king steps away
  if (search::selectLegalAttacker<O>(state, to, state.kingPiece(O)) != PIECE_EMPTY) return false;
  return state::isKingTrappedByPawnDrop<P>(state, king, to);
}

template <Player P>
void generateKnightSlotMoves(const state::NumEffectState& state, MoveStore& store) {
  forEachOnBoard<P>(state, KNIGHT_NUMBERS, [&](Piece knight) {
    if (!isUnpromoted(knight))
      generatePtypeMoves<P, GOLD>(state, knight, store);
    else if (!state.pinMask(P).test(knight.number()))
      generatePtypeMovesUnrestricted<P, KNIGHT>(state, knight, store);
  });
}

template <Player P>
void generateBoardMoves(const state::NumEffectState& state, MoveStore& store) {
  forEachOnBoard<P>(state, PAWN_NUMBERS, [&](Piece pawn) {
    if (isUnpromoted(pawn))
      generatePtypeMoves<P, PAWN>(state, pawn, store);
    else
      generatePtypeMoves<P, GOLD>(state, pawn, store);
  });
  forEachOnBoard<P>(state, LANCE_NUMBERS, [&](Piece lance) {
    if (isUnpromoted(lance))
      generatePtypeMoves<P, LANCE>(state, lance, store);
    else
      generatePtypeMoves<P, GOLD>(state, lance, store);
  });
  generateKnightSlotMoves<P>(state, store);
  forEachOnBoard<P>(state, SILVER_NUMBERS, [&](Piece silver) {
    if (isUnpromoted(silver))
      generatePtypeMoves<P, SILVER>(state, silver, store);
    else
      generatePtypeMoves<P, GOLD>(state, silver, store);
  });
  forEachOnBoard<P>(state, GOLD_NUMBERS, [&](Piece gold) { generatePtypeMoves<P, GOLD>(state, gold, store); });
  forEachOnBoard<P>(state, BISHOP_NUMBERS, [&](Piece bishop) {
    if (isUnpromoted(bishop))
      generatePtypeMoves<P, BISHOP>(state, bishop, store);
    else
      generatePtypeMoves<P, PBISHOP>(state, bishop, store);
  });
  forEachOnBoard<P>(state, ROOK_NUMBERS, [&](Piece rook) {
    if (isUnpromoted(rook))
      generatePtypeMoves<P, ROOK>(state, rook, store);
    else
      generatePtypeMoves<P, PROOK>(state, rook, store);
  });
  // The king generator gives nothing for a king in a hand or owned by the other side (problem
  // positions), so the slot is handed over as it is.
  generatePtypeMoves<P, KING>(state, state.kingPiece(P), store);
}

template <Player P>
void generateAllMoves(const state::NumEffectState& state, MoveStore& store) {
  generateBoardMoves<P>(state, store);
  generateDrops<P>(state, store.cursor());
}

void generateAllMovesToStore(Player player, const state::NumEffectState& state, MoveStore& store) {
  if (player == BLACK)
    generateAllMoves<BLACK>(state, store);
  else
    generateAllMoves<WHITE>(state, store);
}

void generateAllMoves(Player player, const state::NumEffectState& state, MoveVector& out) {
  MoveStore store(out);
  generateAllMovesToStore(player, state, store);
}

namespace {

// The legal moves of P appended to out; returns the index where the moves that may promote end
// (drops, which never promote, follow them when P is not in check).
template <Player P>
size_t appendLegalMoves(const state::NumEffectState& state, MoveVector& out) {
  const size_t first = out.size();
  if (isInCheck<P>(state)) {
    {
      MoveStore store(out);
      generateEscapeMoves<P>(state, state.kingPiece(P), store);
    }
    // The escape generator does not know the pawn-drop rule: a pawn dropped between the king and
    // the checker may mate the opponent king, and then it is no answer to the check.
    keepOnly(out, first,
             [&](Move m) { return !(m.isDrop() && m.ptype() == PAWN && isPawnDropMate<P>(state, m.to())); });
    return out.size();
  }
  {
    MoveStore store(out);
    generateBoardMoves<P>(state, store);
  }
  const PieceMask pinned = state.pinMask(P) & state.onBoardMask(P);
  if (pinned.any()) {
    keepOnly(out, first, [&](Move m) { return isSafeBoardMove<P>(state, m, pinned); });
  } else {
    // Without pinned pieces only the king's steps, which the slot order puts last, need a look.
    size_t kingMoves = out.size();
    while (kingMoves > first && out[kingMoves - 1].ptype() == KING) --kingMoves;
    keepOnly(out, kingMoves, [&](Move m) { return isSafeBoardMove<P>(state, m, pinned); });
  }
  const size_t boardEnd = out.size();
  {
    MoveStore store(out);
    generateDrops<P>(state, store.cursor());
  }
  // Only a pawn dropped right in front of the opponent king can mate, so at most one drop is
  // tested and, when it mates, taken out of the list.
  const Position king = state.kingSquareOf(alt(P));
  if (!king.isPieceStand() && state.handCount(P, PAWN) != 0) {
    const Position front = king + Offset::makeDirect(P == BLACK ? 1 : -1);
    if (state.boardWord(front).isEmptyCell() && isPawnDropMate<P>(state, front)) {
      const Move mate(front, PAWN, P);
      keepOnly(out, boardEnd, [&](Move m) { return m != mate; });
    }
  }
  return boardEnd;
}

}  // namespace

template <Player P>
void generateLegalMoves(const state::NumEffectState& state, MoveVector& out) {
  appendLegalMoves<P>(state, out);
}

void generateLegalMoves(const state::NumEffectState& state, MoveVector& out) {
  if (state.turn() == BLACK)
    generateLegalMoves<BLACK>(state, out);
  else
    generateLegalMoves<WHITE>(state, out);
}

template <Player P>
void generateAllLegalMoves(const state::NumEffectState& state, MoveVector& out) {
  const size_t first = out.size();
  const size_t promotableEnd = appendLegalMoves<P>(state, out);
  MoveStore store(out);
  for (size_t i = first; i < promotableEnd; ++i) {
    const Move move = out[i];
    if (needsPlainTwin<P>(move)) store.push(promoteTwin(move));
  }
}

void generateAllLegalMoves(const state::NumEffectState& state, MoveVector& out) {
  if (state.turn() == BLACK)
    generateAllLegalMoves<BLACK>(state, out);
  else
    generateAllLegalMoves<WHITE>(state, out);
}

void generatePieceMovesOfPlayer(Player player, const state::NumEffectState& state, Piece piece, MoveVector& out) {
  MoveStore store(out);
  if (player == BLACK)
    generatePieceMoves<BLACK>(state, piece, store);
  else
    generatePieceMoves<WHITE>(state, piece, store);
}

template bool isPawnDropMate<BLACK>(const state::NumEffectState&, Position);
template bool isPawnDropMate<WHITE>(const state::NumEffectState&, Position);
template void generateKnightSlotMoves<BLACK>(const state::NumEffectState&, MoveStore&);
template void generateKnightSlotMoves<WHITE>(const state::NumEffectState&, MoveStore&);
template void generateBoardMoves<BLACK>(const state::NumEffectState&, MoveStore&);
template void generateBoardMoves<WHITE>(const state::NumEffectState&, MoveStore&);
template void generateAllMoves<BLACK>(const state::NumEffectState&, MoveStore&);
template void generateAllMoves<WHITE>(const state::NumEffectState&, MoveStore&);
template void generateLegalMoves<BLACK>(const state::NumEffectState&, MoveVector&);
template void generateLegalMoves<WHITE>(const state::NumEffectState&, MoveVector&);
template void generateAllLegalMoves<BLACK>(const state::NumEffectState&, MoveVector&);
template void generateAllLegalMoves<WHITE>(const state::NumEffectState&, MoveVector&);

}  // namespace zuk::move_generation

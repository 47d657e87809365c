#ifndef ZUK_MOVE_GENERATION_PIECE_ON_BOARD_H
#define ZUK_MOVE_GENERATION_PIECE_ON_BOARD_H

#include "core/basic_type.h"
#include "core/board_table.h"
#include "move_generation/long_moves.h"
#include "move_generation/move_list.h"
#include "move_generation/move_word.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// On-board moves of one piece, per player and piece type, generic over the append action
// (move_action.h): the same body serves the plain move list, the safe moves of an attacked piece
// and the target-filtered lists of the check generators, so their orders cannot drift apart.
//
// Two layers:
// - workers: generatePtypeMovesUnrestricted<P,PT> gives every move of the piece;
//   generatePtypeMovesRestricted<P,PT> the same moves in the same order less every direction
//   whose line bit is set in a LineMask.
// - wrappers: generatePtypeMoves<P,PT> restricts a pinned piece to its pin line and otherwise
//   ignores the caller's mask; generatePtypeMovesMasked<P,PT> always applies the caller's mask
//   (and the pin line on top). The switches generatePieceMoves<P> / generatePieceMovesMasked<P>
//   choose the member by the piece's type.
//
// Legality is not tested beyond pins: a move of an unpinned piece is listed even when the mover
// is in check. The king's steps come from its King8Info, which already leaves out own pieces,
// attacked squares and the border.
//
// Order and promotion forms, directions as the mover sees them; where both forms are listed the
// promoting one comes first:
//   PAWN    U; into the zone promoting only, else plain
//   LANCE   from the far end of its line back toward the lance (capture first); ranks 1-2
//           promoting only, rank 3 both, farther ranks plain
//   KNIGHT  UUL, UUR; ranks 1-2 promoting only, rank 3 both, farther ranks plain
//   SILVER  UL, DR, UR, DL, U; both forms when the origin or destination is in the zone
//   GOLD    UL, UR, U, D, L, R; also PPAWN, PLANCE, PKNIGHT, PSILVER, which keep their type
//   KING    UL, DR, U, D, UR, DL, L, R
//   BISHOP, ROOK, PBISHOP, PROOK: long_moves.h
// The callers guarantee that the piece is P's, on the board and of the member's type.

// Whether P's piece is pinned against P's own king. The position's pin mask also lists
// opponent pieces (pinned against the opponent's king); the on-board mask keeps them out.
template <Player P>
inline bool isPinned(const state::NumEffectState& state, Piece piece) {
  return (state.pinMask(P) & state.onBoardMask(P)).test(piece.number());
}

// The line (as a LineMask bit) through P's pinned piece and P's king.
template <Player P>
inline LineMask pinLineBit(const state::NumEffectState& state, Piece piece) {
  const Position king = state.kingSquareOf(P);
  const Position square = piece.square();
  const Direction d = BoardTable::shortDirection(P == BLACK ? king - square : square - king);
  ZUK_DEBUG_ASSERT(isBasicDirection(d));
  return lineBit(d);
}

// Every line but the pin line, plus the caller's lines.
template <Player P>
inline LineMask pinRestrictionMask(const state::NumEffectState& state, Piece piece, LineMask mask) {
  return ~pinLineBit<P>(state, piece) | mask;
}

// One step of P in direction D from `origin`, for the one-step moves that may (or must) promote.
// `plainMove` holds the mover's PtypeO in bits 24-31 and the origin in bits 8-15 and again in
// bits 0-7, so adding the step turns the low byte into the destination. Nothing happens when the
// destination holds an own piece or is off the board.
template <Player P, Direction D, class Action>
[[gnu::always_inline]] inline void generateStepMayPromote(const state::NumEffectState& state, Position origin,
                                                          Action& action, Move plainMove) {
  constexpr int step = stepOf<P>(D);
  const int32_t word = state.boardWord(origin + Offset::makeDirect(step)).intValue();
  if (!canMoveOnto<P>(word)) return;
  const Move move = Move::makeDirect(plainMove.intValue() + step + capturedBits(word));
  action(promoteTwin(move));
  action(move);
}

template <Player P, Direction D, class Action>
[[gnu::always_inline]] inline void generateStepMustPromote(const state::NumEffectState& state, Position origin,
                                                           Action& action, Move plainMove) {
  constexpr int step = stepOf<P>(D);
  const int32_t word = state.boardWord(origin + Offset::makeDirect(step)).intValue();
  if (!canMoveOnto<P>(word)) return;
  action(promoteTwin(Move::makeDirect(plainMove.intValue() + step + capturedBits(word))));
}

namespace piece_moves_detail {

template <bool Restricted, Direction D>
[[gnu::always_inline]] inline bool skipped(LineMask mask) {
  if constexpr (Restricted) {
    return (mask & lineBit(D)) != 0;
  } else {
    return false;
  }
}

// A one-square step that never promotes (gold-likes, king, the backward steps of a silver that
// neither starts nor ends in the zone).
template <Player P, Direction D, class Action>
[[gnu::always_inline]] inline void plainStep(const state::NumEffectState& state, int from, int32_t base,
                                             Action& action) {
  const int to = from + stepOf<P>(D);
  const int32_t word = state.boardWord(Position::makeDirect(to)).intValue();
  if (canMoveOnto<P>(word)) action(moveOnto(base, to, word));
}

template <Player P, bool Restricted, class Action>
inline void pawnMoves(const state::NumEffectState& state, Piece piece, Action& action, LineMask mask) {
  if (skipped<Restricted, U>(mask)) return;
  const int from = piece.square().index();
  const int to = from + stepOf<P>(U);
  const int32_t word = state.boardWord(Position::makeDirect(to)).intValue();
  if (!canMoveOnto<P>(word)) return;
  const Move move = moveOnto(moveBase<P>(PAWN, from), to, word);
  action(inPromotionZone<P>(to) ? promoteTwin(move) : move);
}

template <Player P, bool Restricted, class Action>
inline void lanceMoves(const state::NumEffectState& state, Piece piece, Action& action, LineMask mask) {
  if (skipped<Restricted, U>(mask)) return;
  constexpr int step = stepOf<P>(U);
  const int from = piece.square().index();
  const int32_t base = moveBase<P>(LANCE, from);
  const int end = state.longEffectEnd(piece.number(), absoluteDirection<P>(U)).index();
  auto emit = [&](int to, int32_t word) {
    const Move move = moveOnto(base, to, word);
    const int rank = relativeRank<P>(to);
    if (rank <= 3) action(promoteTwin(move));
    if (rank >= 3) action(move);
  };
  const int32_t endWord = state.boardWord(Position::makeDirect(end)).intValue();
  if (isOpponentAtLineEnd<P>(endWord)) emit(end, endWord);
  for (int to = end - step; to != from; to -= step) emit(to, Piece::EMPTY_VALUE);
}

template <Player P, class Action>
inline void knightMoves(const state::NumEffectState& state, Piece piece, Action& action) {
  const Position from = piece.square();
  const Move plain = Move::makeDirect(moveBase<P>(KNIGHT, from.index()) + from.index());
  const int rank = relativeRank<P>(from.index());
  if (rank <= 4) {
    generateStepMustPromote<P, UUL>(state, from, action, plain);
    generateStepMustPromote<P, UUR>(state, from, action, plain);
  } else if (rank == 5) {
    generateStepMayPromote<P, UUL>(state, from, action, plain);
    generateStepMayPromote<P, UUR>(state, from, action, plain);
  } else {
    const int32_t base = plain.intValue() - from.index();
    plainStep<P, UUL>(state, from.index(), base, action);
    plainStep<P, UUR>(state, from.index(), base, action);
  }
}

template <Player P, Direction D, bool Restricted, class Action>
[[gnu::always_inline]] inline void silverStep(const state::NumEffectState& state, int from, int32_t base,
                                              bool fromInZone, Action& action, LineMask mask) {
  if (skipped<Restricted, D>(mask)) return;
  const int to = from + stepOf<P>(D);
  const int32_t word = state.boardWord(Position::makeDirect(to)).intValue();
  if (!canMoveOnto<P>(word)) return;
  const Move move = moveOnto(base, to, word);
  if (fromInZone || inPromotionZone<P>(to)) action(promoteTwin(move));
  action(move);
}

template <Player P, bool Restricted, class Action>
inline void silverMoves(const state::NumEffectState& state, Piece piece, Action& action, LineMask mask) {
  const int from = piece.square().index();
  const int32_t base = moveBase<P>(SILVER, from);
  const bool fromInZone = inPromotionZone<P>(from);
  silverStep<P, UL, Restricted>(state, from, base, fromInZone, action, mask);
  silverStep<P, DR, Restricted>(state, from, base, fromInZone, action, mask);
  silverStep<P, UR, Restricted>(state, from, base, fromInZone, action, mask);
  silverStep<P, DL, Restricted>(state, from, base, fromInZone, action, mask);
  silverStep<P, U, Restricted>(state, from, base, fromInZone, action, mask);
}

template <Player P, bool Restricted, class Action>
inline void goldMoves(const state::NumEffectState& state, Piece piece, Action& action, LineMask mask) {
  const int from = piece.square().index();
  // The piece's own PtypeO: a promoted pawn stays a promoted pawn.
  const int32_t base = moveBase(piece);
  if (!skipped<Restricted, UL>(mask)) plainStep<P, UL>(state, from, base, action);
  if (!skipped<Restricted, UR>(mask)) plainStep<P, UR>(state, from, base, action);
  if (!skipped<Restricted, U>(mask)) {
    plainStep<P, U>(state, from, base, action);
    plainStep<P, D>(state, from, base, action);
  }
  if (!skipped<Restricted, L>(mask)) {
    plainStep<P, L>(state, from, base, action);
    plainStep<P, R>(state, from, base, action);
  }
}

template <Player P, Direction D, bool Restricted, class Action>
[[gnu::always_inline]] inline void kingStep(const state::NumEffectState& state, int from, int32_t base,
                                            unsigned liberties, Action& action, LineMask mask) {
  if (skipped<Restricted, D>(mask)) return;
  if (!((liberties >> D) & 1)) return;
  const int to = from + stepOf<P>(D);
  action(moveOnto(base, to, state.boardWord(Position::makeDirect(to)).intValue()));
}

template <Player P, bool Restricted, class Action>
inline void kingMoves(const state::NumEffectState& state, Piece piece, Action& action, LineMask mask) {
  const int from = piece.square().index();
  // Problem positions may lack a king: nothing to move, and no King8Info to read.
  if (from == 0) return;
  const int32_t base = moveBase<P>(KING, from);
  const unsigned liberties = static_cast<unsigned>(state.king8Info(P) >> 8) & 0xffu;
  kingStep<P, UL, Restricted>(state, from, base, liberties, action, mask);
  kingStep<P, DR, Restricted>(state, from, base, liberties, action, mask);
  kingStep<P, U, Restricted>(state, from, base, liberties, action, mask);
  kingStep<P, D, Restricted>(state, from, base, liberties, action, mask);
  kingStep<P, UR, Restricted>(state, from, base, liberties, action, mask);
  kingStep<P, DL, Restricted>(state, from, base, liberties, action, mask);
  kingStep<P, L, Restricted>(state, from, base, liberties, action, mask);
  kingStep<P, R, Restricted>(state, from, base, liberties, action, mask);
}

template <Player P, Ptype PT, bool Restricted, class Action>
[[gnu::always_inline]] inline void ptypeMoves(const state::NumEffectState& state, Piece piece, Action& action,
                                              LineMask mask) {
  if constexpr (PT == PAWN) {
    pawnMoves<P, Restricted>(state, piece, action, mask);
  } else if constexpr (PT == LANCE) {
    lanceMoves<P, Restricted>(state, piece, action, mask);
  } else if constexpr (PT == KNIGHT) {
    knightMoves<P>(state, piece, action);
  } else if constexpr (PT == SILVER) {
    silverMoves<P, Restricted>(state, piece, action, mask);
  } else if constexpr (PT == GOLD || PT == PPAWN || PT == PLANCE || PT == PKNIGHT || PT == PSILVER) {
    goldMoves<P, Restricted>(state, piece, action, mask);
  } else if constexpr (PT == KING) {
    kingMoves<P, Restricted>(state, piece, action, mask);
  } else {
    long_moves_detail::generateLongPieceMoves<P, PT, Restricted>(state, piece, action, mask);
  }
}

}  // namespace piece_moves_detail

// Every on-board move of P's piece of type PT, in the order above.
template <Player P, Ptype PT, class Action>
inline void generatePtypeMovesUnrestricted(const state::NumEffectState& state, Piece piece, Action&& action) {
  piece_moves_detail::ptypeMoves<P, PT, false>(state, piece, action, 0);
}

// The same moves in the same order, less each direction whose line bit is set in mask (only bits
// 0-3 are read). The knight's jumps lie on no line, so its mask has no effect.
template <Player P, Ptype PT, class Action>
inline void generatePtypeMovesRestricted(const state::NumEffectState& state, Piece piece, Action&& action,
                                         LineMask mask) {
  piece_moves_detail::ptypeMoves<P, PT, true>(state, piece, action, mask);
}

// The plain wrapper: a pinned piece moves only along its pin line; an unpinned piece gets every
// move, and the caller's mask is not consulted (every caller passes 0). The king is never
// pinned; a king that is not P's piece on the board gives nothing.
template <Player P, Ptype PT, class Action>
inline void generatePtypeMoves(const state::NumEffectState& state, Piece piece, Action&& action, LineMask mask = 0) {
  static_assert(PT != KNIGHT, "knights go through generatePieceMoves or the knight workers");
  if constexpr (PT == KING) {
    if (piece.owner() != P) return;
    generatePtypeMovesUnrestricted<P, KING>(state, piece, action);
  } else if (isPinned<P>(state, piece)) {
    generatePtypeMovesRestricted<P, PT>(state, piece, action, pinRestrictionMask<P>(state, piece, mask));
  } else {
    generatePtypeMovesUnrestricted<P, PT>(state, piece, action);
  }
}

// The masked wrapper: the caller's lines are always left out, and a pinned piece keeps only its
// pin line on top of that.
template <Player P, Ptype PT, class Action>
inline void generatePtypeMovesMasked(const state::NumEffectState& state, Piece piece, Action&& action, LineMask mask) {
  static_assert(PT != KNIGHT, "knights go through generatePieceMovesMasked or the knight workers");
  if constexpr (PT == KING) {
    if (piece.owner() != P) return;
    generatePtypeMovesRestricted<P, KING>(state, piece, action, mask);
  } else if (isPinned<P>(state, piece)) {
    generatePtypeMovesRestricted<P, PT>(state, piece, action, pinRestrictionMask<P>(state, piece, mask));
  } else {
    generatePtypeMovesRestricted<P, PT>(state, piece, action, mask);
  }
}

// The switches on the piece's type. Promoted small pieces move as golds; a pinned knight has no
// move (a jump never stays on a line); empty and border words give nothing.
template <Player P, class Action>
inline void generatePieceMoves(const state::NumEffectState& state, Piece piece, Action&& action, LineMask mask = 0) {
  switch (piece.ptype()) {
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER:
    case GOLD: generatePtypeMoves<P, GOLD>(state, piece, action, mask); break;
    case PAWN: generatePtypeMoves<P, PAWN>(state, piece, action, mask); break;
    case LANCE: generatePtypeMoves<P, LANCE>(state, piece, action, mask); break;
    case SILVER: generatePtypeMoves<P, SILVER>(state, piece, action, mask); break;
    case BISHOP: generatePtypeMoves<P, BISHOP>(state, piece, action, mask); break;
    case ROOK: generatePtypeMoves<P, ROOK>(state, piece, action, mask); break;
    case PBISHOP: generatePtypeMoves<P, PBISHOP>(state, piece, action, mask); break;
    case PROOK: generatePtypeMoves<P, PROOK>(state, piece, action, mask); break;
    case KING: generatePtypeMoves<P, KING>(state, piece, action, mask); break;
    case KNIGHT:
      if (!isPinned<P>(state, piece)) generatePtypeMovesUnrestricted<P, KNIGHT>(state, piece, action);
      break;
    default: break;
  }
}

template <Player P, class Action>
inline void generatePieceMovesMasked(const state::NumEffectState& state, Piece piece, Action&& action, LineMask mask) {
  switch (piece.ptype()) {
    case PPAWN:
    case PLANCE:
    case PKNIGHT:
    case PSILVER:
    case GOLD: generatePtypeMovesMasked<P, GOLD>(state, piece, action, mask); break;
    case PAWN: generatePtypeMovesMasked<P, PAWN>(state, piece, action, mask); break;
    case LANCE: generatePtypeMovesMasked<P, LANCE>(state, piece, action, mask); break;
    case SILVER: generatePtypeMovesMasked<P, SILVER>(state, piece, action, mask); break;
    case BISHOP: generatePtypeMovesMasked<P, BISHOP>(state, piece, action, mask); break;
    case ROOK: generatePtypeMovesMasked<P, ROOK>(state, piece, action, mask); break;
    case PBISHOP: generatePtypeMovesMasked<P, PBISHOP>(state, piece, action, mask); break;
    case PROOK: generatePtypeMovesMasked<P, PROOK>(state, piece, action, mask); break;
    case KING: generatePtypeMovesMasked<P, KING>(state, piece, action, mask); break;
    case KNIGHT:
      if (!isPinned<P>(state, piece)) generatePtypeMovesRestricted<P, KNIGHT>(state, piece, action, mask);
      break;
    default: break;
  }
}

}  // namespace zuk::move_generation

#endif

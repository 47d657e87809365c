#ifndef ZUK_MOVE_GENERATION_LINE_BLOCKER_CHECKS_H
#define ZUK_MOVE_GENERATION_LINE_BLOCKER_CHECKS_H

#include "core/basic_type.h"
#include "core/board_table.h"
#include "move_generation/adjacent_attacks.h"
#include "move_generation/move_word.h"
#include "move_generation/piece_on_board.h"
#include "move_generation/pin_line.h"
#include "state/num_effect_state.h"

#include <cstdint>

namespace zuk::move_generation {

// Pieces shared by the passes of the check generator (generate_checks.h), which all work from
// what the position caches about the opponent king: its King8Info, its eight line ends and the
// pin mask in which P's pieces standing alone between that king and P's long-range pieces
// (discovered-check candidates) are listed.

// A board move of P's piece in the forms that still check from the destination. The check
// passes use it only where every form of the piece gives check (a line piece keeps its line, a
// piece stepping along a king line keeps the step), so the choice only follows the rules of
// which forms are worth listing: the promoting form first; no unpromoted pawn, bishop or rook
// that may promote; an unpromoted lance or knight entering the zone only on its third rank.
template <Player P>
inline void appendCheckWithPromotionChoice(Move*& out, Piece piece, Position to, int32_t toWord) {
  const Ptype t = piece.ptype();
  const Move move = moveOnto(moveBase(piece), to.index(), toWord);
  if (isPromoted(t) || t == KING || t == GOLD) {
    *out++ = move;
    return;
  }
  const bool toZone = inPromotionZone<P>(to);
  if (!toZone && !inPromotionZone<P>(piece.square())) {
    *out++ = move;
    return;
  }
  *out++ = promoteTwin(move);
  if (t == PAWN || t == BISHOP || t == ROOK) return;
  if (toZone && (t == LANCE || t == KNIGHT) && relativeRank<P>(to.index()) != 3) return;
  *out++ = move;
}

// The moves onto `square`, a neighbour of the opponent king holding `occupant` (empty or the
// opponent's), by P's pieces that attack it, in the forms that attack the king (types). P's king
// never gives check, and the discovered-check candidates are left to the line-blocker passes,
// which list all their moves off the line at once.
template <Player P>
inline void generateAdjacentChecks(const state::NumEffectState& state, Position square, Piece occupant, Move*& out,
                                   unsigned types) {
  PieceMask candidates = state.effectSet(square) & state.onBoardMask(P);
  candidates -= state.pinMask(alt(P));
  candidates.reset(Piece::kingNumber(P));
  generateAdjacentAttacks<P>(state, square, occupant, out, types, candidates);
}

// P's rook kind (L = ROOK, on the king's file or rank) or bishop kind (L = BISHOP, on one of its
// diagonals) with exactly one piece between itself and the opponent king on `king`:
// - the opponent's piece there is captured along the line (unless it stands next to the king,
//   where the neighbour pass takes it), in every form, since the promoted kinds keep the line;
// - P's own piece there uncovers a check by every move off the line, and by its step along the
//   line onto the king's neighbour, when it can make it.
// The whole decision is one comparison: the long-line end of the piece toward the king and the
// king's line end toward the piece are the same square exactly when one piece stands between.
template <Player P, Ptype L>
inline void generateLineBlockerChecks(const state::NumEffectState& state, Position king, Piece line, int number,
                                      Move*& out) {
  static_assert(L == ROOK || L == BISHOP);
  // Absolute direction (BLACK's frame) from the line piece toward the king.
  const Direction d = BoardTable::shortDirection(king - line.square());
  ZUK_DEBUG_ASSERT(isBasicDirection(d));
  const Position blockerSquare = state.longEffectEnd(number, d);
  if (blockerSquare != state.kingLineEnd(alt(P), d)) return;
  const Piece blocker = state.boardWord(blockerSquare);
  const Position nextToKing = king - blackOffset(d);
  if (blocker.owner() != P) {
    if (blockerSquare == nextToKing) return;
    if (!staysOnPinLine<P>(state, line, blockerSquare)) return;
    appendCheckWithPromotionChoice<P>(out, line, blockerSquare, blocker.intValue());
    return;
  }
  generatePieceMovesMasked<P>(state, blocker, AppendAt{out}, lineBit(d));
  if (!state.effectSet(nextToKing).test(blocker.number())) return;
  // The opponent king itself guards its neighbour, so P's king never steps there.
  if (blocker.ptype() == KING && state.hasEffectAt(alt(P), nextToKing)) return;
  if (!staysOnPinLine<P>(state, blocker, nextToKing)) return;
  const Move plain = moveOnto(moveBase(blocker), nextToKing.index(), Piece::EMPTY_VALUE);
  if constexpr (L == BISHOP) {
    // A silver stepping diagonally back onto the neighbour attacks the king only unpromoted.
    const bool kingBehind = P == BLACK ? blocker.square().y() < king.y() : blocker.square().y() > king.y();
    if (blocker.ptype() == SILVER && kingBehind) {
      if (!state.pinMask(P).test(blocker.number())) *out++ = plain;
      return;
    }
  }
  appendCheckWithPromotionChoice<P>(out, blocker, nextToKing, Piece::EMPTY_VALUE);
}

}  // namespace zuk::move_generation

#endif

#ifndef ZUK_MOVE_GENERATION_PAWN_SQUARE_CHECKS_H
#define ZUK_MOVE_GENERATION_PAWN_SQUARE_CHECKS_H

#include "core/basic_type.h"
#include "core/board_table.h"
#include "move_generation/adjacent_attacks.h"
#include "move_generation/line_blocker_checks.h"
#include "move_generation/move_word.h"
#include "move_generation/piece_on_board.h"
#include "move_generation/pin_line.h"
#include "state/num_effect_state.h"

#include <bit>
#include <cstdint>

namespace zuk::move_generation {

// The checks that land on the pawn square of the opponent king (the square on its file one
// rank nearer P, from which P's pawn gives check) or on the king's file behind it: moves onto
// the pawn square, the pawn drop, lance drops, and what one of P's lances further down the file
// makes possible. Lances get their own pass here because, unlike rooks and bishops, they are
// not handled by the long-range passes.
//
// This pass also owns the rule against mating by a pawn drop: such a drop is left out, and the
// caller's flag records that it was (callers that find no check at all tell "no mate" from
// "only a forbidden pawn mate" by it).

// Piece numbers 32-35 are the lances; bits 0-3 of word 1 of a piece mask and of the long-line
// flags of an EffectSet.
inline constexpr uint32_t LANCE_LONG_BITS = 0x0f;

// P's lances whose long line reaches `square` (as long-line flags, bit k for piece 32 + k):
// each stands further down the square's file with only empty squares between.
template <Player P>
inline uint32_t ownLancesBehind(const state::NumEffectState& state, Position square) {
  return state.effectSet(square).longEffectBits() & state.onBoardMask(P).getWord(1) & LANCE_LONG_BITS;
}

// Whether P's pawn dropped on the pawn square would free a neighbour of the opponent king: the
// pawn cuts every long line of P through the square, and a square beyond it next to the king
// becomes an escape when that line was its only attacker and it holds no opponent piece. Only
// lines from the pawn square's rank or from behind it end beyond it next to the king (a line
// along the file ends on the king itself).
template <Player P>
inline bool pawnDropOpensEscape(const state::NumEffectState& state, Position pawnSquare) {
  uint32_t longBits = state.effectSet(pawnSquare).longEffectBits() & state.onBoardMask(P).getWord(1);
  for (; longBits != 0; longBits &= longBits - 1) {
    const Position from = state.pieceWord(state::EffectSet::FIRST_LONG_NUMBER + std::countr_zero(longBits)).square();
    const bool fromBehind = P == BLACK ? from.y() >= pawnSquare.y() : from.y() <= pawnSquare.y();
    if (!fromBehind) continue;
    const Position beyond = pawnSquare + BoardTable::shortOffsetNotKnight(from, pawnSquare);
    const Piece there = state.boardWord(beyond);
    if (there.isEdge() || there.isOpponentPiece(P)) continue;
    if (state.effectSet(beyond).countEffect(P) <= 1) return true;
  }
  return false;
}

template <Player P>
inline void generatePawnSquareChecks(const state::NumEffectState& state, Position king, Move*& out,
                                     bool& pawnDropMateLeftOut) {
  constexpr Player O = alt(P);
  constexpr int forward = stepOf<P>(U);
  const Position pawnSquare = king - Offset::makeDirect(forward);
  const Piece onPawnSquare = state.boardWord(pawnSquare);
  if (onPawnSquare.isEdge()) return;
  if (onPawnSquare.isPlayerPiece(P)) {
    // Only a lance behind turns its moves off the file into checks; a rook behind is the rook
    // pass's.
    if (ownLancesBehind<P>(state, pawnSquare) != 0)
      generatePieceMovesMasked<P>(state, onPawnSquare, AppendAt{out}, LINE_FILE);
    return;
  }
  const uint64_t king8 = state.king8Info(O);
  if ((king8 >> (8 * state::King8Info::ATTACKER_TARGETS + U)) & 1)
    generateAdjacentChecks<P>(state, pawnSquare, onPawnSquare, out, CHECKING_TYPES_STEP_U);
  if (!onPawnSquare.isEmptyCell()) return;

  // The first piece down the file behind the pawn square.
  const Position lineEnd = state.kingLineEnd(O, absoluteDirection<P>(U));
  const Piece atLineEnd = state.boardWord(lineEnd);
  const uint32_t lances = atLineEnd.isEdge() ? 0 : ownLancesBehind<P>(state, lineEnd);
  if (lances != 0) {
    if (atLineEnd.owner() == P) {
      generatePieceMovesMasked<P>(state, atLineEnd, AppendAt{out}, LINE_FILE);
      if (state.effectSet(pawnSquare).test(atLineEnd.number()) &&
          !(atLineEnd.ptype() == KING && state.hasEffectAt(O, pawnSquare)) &&
          staysOnPinLine<P>(state, atLineEnd, pawnSquare))
        appendCheckWithPromotionChoice<P>(out, atLineEnd, pawnSquare, Piece::EMPTY_VALUE);
    } else {
      // At least two squares from the king: only the unpromoted lance still attacks it.
      const Piece lance = state.pieceWord(state::EffectSet::FIRST_LONG_NUMBER + std::countr_zero(lances));
      if (staysOnPinLine<P>(state, lance, lineEnd))
        *out++ = moveOnto(moveBase<P>(LANCE, lance.square().index()), lineEnd.index(), atLineEnd.intValue());
    }
  }

  if (!state.isPawnMaskSet(P, pawnSquare.x()) && state.hasPieceOnStand(P, PAWN)) {
    // No liberty, and the pawn square attacked by P with no defender but the king: the drop
    // mates unless it cuts the only attack on a neighbour.
    constexpr uint32_t NO_LIBERTY_UNGUARDED = 0x02000000u;
    constexpr uint32_t LIBERTIES_AND_UNGUARDED_U = 0x0200ff00u;
    const bool mayMate = (static_cast<uint32_t>(king8) & LIBERTIES_AND_UNGUARDED_U) == NO_LIBERTY_UNGUARDED;
    if (!mayMate || pawnDropOpensEscape<P>(state, pawnSquare))
      *out++ = Move::makeDirect(moveBase<P>(PAWN, 0) + pawnSquare.index());
    else
      pawnDropMateLeftOut = true;
  }

  if (state.hasPieceOnStand(P, LANCE)) {
    const int32_t base = moveBase<P>(LANCE, 0);
    for (int square = pawnSquare.index(); square != lineEnd.index(); square -= forward)
      *out++ = Move::makeDirect(base + square);
  }
}

}  // namespace zuk::move_generation

#endif

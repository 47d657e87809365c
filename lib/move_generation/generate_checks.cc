/*
 * Implements the check generator for each player. One pass after another appends to the same
 * output cursor, so every pass adds its moves behind the earlier ones. Each pass works from what
 * the state caches about the opponent king: its King8Info word, its line ends, and the pin mask of
 * alt(P). The header's extern templates rely on this file instantiating both players.
 */
#include "move_generation/generate_checks.h"

#include "move_generation/adjacent_attacks.h"
#include "move_generation/knight_gold_silver_attacks.h"
#include "move_generation/line_blocker_checks.h"
#include "move_generation/move_word.h"
#include "move_generation/pawn_square_checks.h"
#include "move_generation/rook_bishop_checks.h"
#include "move_generation/rook_bishop_drop_attacks.h"
#include "state/king8_info.h"

#include <cstdint>

namespace zuk::move_generation {
namespace {

// The neighbour from which P's step in direction D reaches the king, when the opponent's
// King8Info says P attacks it and holds nothing there.
template <Player P, Direction D>
[[gnu::always_inline]] inline void neighbourChecks(const state::NumEffectState& state, Position king,
                                                   unsigned attackedNeighbours, unsigned types, Move*& out) {
  if (((attackedNeighbours >> D) & 1u) == 0) return;
  // The neighbour is the king less P's step in D, the square from which that step lands on the
  // king.
  const Position square = king - Offset::makeDirect(stepOf<P>(D));
  const Piece occupant = state.pieceAt(square);
  // A flagged neighbour holds no piece of P, so the occupant can only be empty or the opponent's.
  ZUK_DEBUG_ASSERT(occupant.isEmptyCell() || occupant.isOpponentPiece(P));
  generateAdjacentChecks<P>(state, square, occupant, out, types);
}

template <Player P>
void generateBishopMoveChecks(const state::NumEffectState& state, Position king, Move*& out) {
  for (int number = BISHOP_NUMBER_RANGE.first; number < BISHOP_NUMBER_RANGE.limit; ++number) {
    // A bishop in the opponent king's pin mask is a discovered-check candidate whose moves the
    // rook's line-blocker pass lists, so skipping it here avoids duplicates. Captured bishops fail
    // the on-board test.
    if (state.pinMask(alt(P)).test(number) || !state.onBoardMask(P).test(number)) continue;
    const Piece bishop = state.pieceOf(number);
    // Any bishop-numbered piece that is not a BISHOP is its promoted form.
    if (bishop.ptype() == BISHOP)
      generateBishopChecks<P>(state, king, out, bishop, number);
    else
      generatePromotedBishopChecks<P>(state, king, out, bishop, number);
  }
}

// The king's line end on the line from which P's step in direction d reaches the king.
template <Player P>
Position lineEndOfStep(const state::NumEffectState& state, Direction d) {
  // kingLineEnd is indexed by absolute direction, so P's relative direction is converted first.
  return state.kingLineEnd(alt(P), absoluteDirection<P>(d));
}

}  // namespace

template <Player P>
void generateChecks(const state::NumEffectState& state, Position king, Move*& out, bool& pawnDropMateLeftOut) {
  constexpr Player O = alt(P);
  // Without an opponent king (checkmate problems) there is nothing to check, and every pass
  // below would walk lines from square 0, off the board.
  if (king.isPieceStand()) return;
  ZUK_DEBUG_ASSERT(king.isOnBoard() && state.kingSquare(O) == king);
  generatePawnSquareChecks<P>(state, king, out, pawnDropMateLeftOut);

  // The stand is tested once, and a compile-time flag then picks the knight member with or without
  // the drop.
  if (state.hasPieceOnStand(P, KNIGHT)) {
    generateKnightAttacks<P, UUL, true>(state, king, out);
    generateKnightAttacks<P, UUR, true>(state, king, out);
  } else {
    generateKnightAttacks<P, UUL, false>(state, king, out);
    generateKnightAttacks<P, UUR, false>(state, king, out);
  }

  const uint64_t king8 = state.king8Info(O);
  // King8Info packs one byte per field; shifting by eight times the field index and masking 0xff
  // gives its eight neighbour bits.
  const unsigned attacked = static_cast<unsigned>(king8 >> (8 * state::King8Info::ATTACKER_TARGETS)) & 0xffu;
  neighbourChecks<P, UL>(state, king, attacked, CHECKING_TYPES_STEP_UL_UR, out);
  neighbourChecks<P, UR>(state, king, attacked, CHECKING_TYPES_STEP_UL_UR, out);
  neighbourChecks<P, L>(state, king, attacked, CHECKING_TYPES_STEP_L_R_D, out);
  neighbourChecks<P, R>(state, king, attacked, CHECKING_TYPES_STEP_L_R_D, out);
  neighbourChecks<P, D>(state, king, attacked, CHECKING_TYPES_STEP_L_R_D, out);
  neighbourChecks<P, DL>(state, king, attacked, CHECKING_TYPES_STEP_DL_DR, out);
  neighbourChecks<P, DR>(state, king, attacked, CHECKING_TYPES_STEP_DL_DR, out);

  generateRookChecks<P>(state, king, out);
  generateBishopMoveChecks<P>(state, king, out);

  // A second byte gives the empty neighbours, which become the drop directions for golds and
  // silvers.
  const unsigned emptyNeighbours = static_cast<unsigned>(king8 >> (8 * state::King8Info::EMPTY_SQUARES)) & 0xffu;
  generateGoldDropAttacks<P>(state, king, out, emptyNeighbours);
  generateSilverDropAttacks<P>(state, king, out, emptyNeighbours);
  if (state.hasPieceOnStand(P, BISHOP))
    generateBishopDropAttacks<P, false>(state, king, out, lineEndOfStep<P>(state, UL), lineEndOfStep<P>(state, DR),
                                        lineEndOfStep<P>(state, UR), lineEndOfStep<P>(state, DL));
  if (state.hasPieceOnStand(P, ROOK))
    generateRookDropAttacks<P, false>(state, king, out, lineEndOfStep<P>(state, L), lineEndOfStep<P>(state, R),
                                      lineEndOfStep<P>(state, D), lineEndOfStep<P>(state, U));
}

template void generateChecks<BLACK>(const state::NumEffectState&, Position, Move*&, bool&);
template void generateChecks<WHITE>(const state::NumEffectState&, Position, Move*&, bool&);

}  // namespace zuk::move_generation

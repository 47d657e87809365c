#ifndef ZUK_MOVE_GENERATION_LONG_MOVES_H
#define ZUK_MOVE_GENERATION_LONG_MOVES_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "move_generation/move_word.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// On-board moves of the long-range pieces (BISHOP, ROOK, PBISHOP, PROOK), generic over the
// append action (move_action.h).
//
// A line costs one byte of the position's long-line end table and one board word: every cell
// between the piece and the recorded end is empty by construction and is not read. Along a
// line the moves come nearest first and the capture of an opponent piece at the end, if any,
// last. An unpromoted bishop or rook gives exactly one form of each move: the promoting one when
// the origin or the destination lies in the mover's zone (promotion never loses for these
// pieces), the plain one otherwise. The promoted kinds never promote; their one-square steps
// read the board word of the destination.
//
// Order, directions as the mover sees them:
//   BISHOP   lines UL, DR, UR, DL
//   ROOK     lines U, D, L, R
//   PBISHOP  lines UL, DR, UR, DL, then steps U, D, L, R
//   PROOK    steps UL, DR, UR, DL, then lines U, D, L, R
// The restricted workers skip each direction whose line bit is set in the LineMask and keep the
// order of the rest; a mask of 0 gives the unrestricted output.
//
// Nothing here tests legality: pins come in through the mask (the wrappers of piece_on_board.h
// build it), and an opponent king at a line end is captured like any piece.

namespace long_moves_detail {

template <Player P, Direction D, bool Restricted, bool Promotable, class Action>
[[gnu::always_inline]] inline void generateLine(const state::NumEffectState& state, int from, int number, int32_t base,
                                                bool fromInZone, Action& action, LineMask mask) {
  if constexpr (Restricted) {
    if (mask & lineBit(D)) return;
  }
  constexpr int step = stepOf<P>(D);
  const int end = state.longEffectEnd(number, absoluteDirection<P>(D)).index();
  auto emit = [&](int to, int32_t word) {
    const Move move = moveOnto(base, to, word);
    if constexpr (Promotable) {
      if (fromInZone || inPromotionZone<P>(to)) {
        action(promoteTwin(move));
        return;
      }
    }
    action(move);
  };
  for (int to = from + step; to != end; to += step) emit(to, Piece::EMPTY_VALUE);
  const int32_t word = state.boardWord(Position::makeDirect(end)).intValue();
  if (isOpponentAtLineEnd<P>(word)) emit(end, word);
}

template <Player P, Direction D, bool Restricted, class Action>
[[gnu::always_inline]] inline void generateOneStep(const state::NumEffectState& state, int from, int32_t base,
                                                   Action& action, LineMask mask) {
  if constexpr (Restricted) {
    if (mask & lineBit(D)) return;
  }
  const int to = from + stepOf<P>(D);
  const int32_t word = state.boardWord(Position::makeDirect(to)).intValue();
  if (canMoveOnto<P>(word)) action(moveOnto(base, to, word));
}

template <Player P, Ptype PT, bool Restricted, class Action>
inline void generateLongPieceMoves(const state::NumEffectState& state, Piece piece, Action& action, LineMask mask) {
  static_assert(PT == BISHOP || PT == ROOK || PT == PBISHOP || PT == PROOK);
  const int from = piece.square().index();
  const int number = piece.number();
  const int32_t base = moveBase<P>(PT, from);
  constexpr bool promotable = isBasic(PT);
  const bool fromInZone = promotable && inPromotionZone<P>(from);
  if constexpr (PT == PROOK) {
    generateOneStep<P, UL, Restricted>(state, from, base, action, mask);
    generateOneStep<P, DR, Restricted>(state, from, base, action, mask);
    generateOneStep<P, UR, Restricted>(state, from, base, action, mask);
    generateOneStep<P, DL, Restricted>(state, from, base, action, mask);
  }
  if constexpr (PT == BISHOP || PT == PBISHOP) {
    generateLine<P, UL, Restricted, promotable>(state, from, number, base, fromInZone, action, mask);
    generateLine<P, DR, Restricted, promotable>(state, from, number, base, fromInZone, action, mask);
    generateLine<P, UR, Restricted, promotable>(state, from, number, base, fromInZone, action, mask);
    generateLine<P, DL, Restricted, promotable>(state, from, number, base, fromInZone, action, mask);
  } else {
    generateLine<P, U, Restricted, promotable>(state, from, number, base, fromInZone, action, mask);
    generateLine<P, D, Restricted, promotable>(state, from, number, base, fromInZone, action, mask);
    generateLine<P, L, Restricted, promotable>(state, from, number, base, fromInZone, action, mask);
    generateLine<P, R, Restricted, promotable>(state, from, number, base, fromInZone, action, mask);
  }
  if constexpr (PT == PBISHOP) {
    generateOneStep<P, U, Restricted>(state, from, base, action, mask);
    generateOneStep<P, D, Restricted>(state, from, base, action, mask);
    generateOneStep<P, L, Restricted>(state, from, base, action, mask);
    generateOneStep<P, R, Restricted>(state, from, base, action, mask);
  }
}

}  // namespace long_moves_detail

}  // namespace zuk::move_generation

#endif

#ifndef ZUK_EVAL_POSITION_QUERIES_H
#define ZUK_EVAL_POSITION_QUERIES_H

#include "core/basic_type.h"
#include "state/simple_state.h"

namespace zuk::eval {

// Whole-position sums and a board test that the evaluation and its tests share. Each reads
// only the plain position and the start-up tables.

// The material balance (BLACK minus WHITE) on the library's material scale: every piece on the
// board at the value of its kind, every piece in hand at the value of its basic type for the
// holder. Slots not in use count nothing.
int materialValue(const state::SimpleState& state);

// The sum of the piece-progress table over the forty pieces: a piece on the board by its kind
// and square, a piece in hand by its basic type at the hand index.
int ptypeProgressSum(const state::SimpleState& state);

// Whether a piece of kind `v` on `pieceSquare` attacks the square next to `square` in direction
// d (its BLACK-frame step) on this board; false when that square is off the board.
bool attacksSquareNextTo(const state::SimpleState& state, PtypeO v, Position pieceSquare, Position square, Direction d);

}  // namespace zuk::eval

#endif

#ifndef ZUK_EVAL_MOBILITY_TERMS_H
#define ZUK_EVAL_MOBILITY_TERMS_H

#include "state/num_effect_state.h"

namespace zuk::eval {

// How freely the long pieces move along their lines, three terms of the classic evaluation. A
// piece's reach along a line is the number of squares it could move to there (the empty squares
// up to the first occupied square, plus that square when it holds an opponent's piece); a fixed
// table turns each count into a value, BLACK's pieces adding and WHITE's subtracting. The terms
// read the line ends that the position keeps for its long pieces and walk no line, so they cost
// a few loads per piece; the evaluation calls one only when a line of its kind changed.

// Rooks and promoted rooks: a value for the vertical count (up + down) and one for the
// horizontal count (left + right), from the rook or the promoted-rook tables.
int rookMobility(const state::NumEffectState& state);
// Bishops and promoted bishops: one value for the sum over the four diagonals.
int bishopMobility(const state::NumEffectState& state);
// Unpromoted lances: one value for the forward line.
int lanceMobility(const state::NumEffectState& state);
// What the three terms add to the evaluation's feature value: ((rook + bishop + lance) * 128 /
// 100) * 12.
int scaledMobility(int rook, int bishop, int lance);

}  // namespace zuk::eval

#endif

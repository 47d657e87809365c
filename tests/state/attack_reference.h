#ifndef ZUK_TESTS_STATE_ATTACK_REFERENCE_H
#define ZUK_TESTS_STATE_ATTACK_REFERENCE_H

#include "state/simple_state.h"

namespace zuk::test {

// Plain board walks over the moves of each kind written out in support/brute_force_moves.h,
// sharing no table with the library: the reference that the attack queries, pins and king
// summaries are compared with.
// Directions are absolute, in BLACK's frame, as (dx, dy) steps: UL (1, -1), U (0, -1),
// UR (-1, -1), L (1, 0), R (-1, 0), DL (1, 1), D (0, 1), DR (-1, 1).
struct Step {
  int dx;
  int dy;
};
Step directionStep(int direction);
// The absolute direction of the line from a to b, or -1 when they share no line.
int lineDirectionOf(Position a, Position b);

// Whether the piece has a sliding line that travels in the absolute direction.
bool hasLongLineTowards(Piece piece, int direction);
// The numbers of p's pieces that reach the target.
PieceMask attackersByWalk(const state::SimpleState& s, Player p, Position target);
// The first cell that is not empty, walking from `from` (excluded) in the absolute direction.
Position firstOccupiedFrom(const state::SimpleState& s, Position from, int direction);

// The pieces of either owner that stand alone between p's king and a line of p's opponent
// running towards it; empty without a king.
PieceMask pinsByWalk(const state::SimpleState& s, Player p);

}  // namespace zuk::test

#endif

#ifndef ZUK_MOVE_GENERATION_BREAK_THREATMATE_H
#define ZUK_MOVE_GENERATION_BREAK_THREATMATE_H

#include "core/basic_type.h"
#include "core/move_log_prob.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Moves that may stop a mate the opponent threatens, with costs, for the phase of the staged move
// generator that answers a known threat. The threat is the opponent move that would mate if the
// side to move passed; of it we use its destination t, its origin f, its player and, once, the
// type of its piece. Costs are in the units of the search limit (100 per nominal ply, lower is
// more promising), and a move is listed only when its cost is at most the caller's limit, so a
// small limit gives a short list and a limit below 50 gives none.
//
// The moves come in five stages, in this order:
//   1. moves that give the side to move an attack on t (no king moves, and no move of a bishop
//      or rook, promoted or not, that attacks t already): 50 for a capture, else 150 for a
//      bishop or rook, 150 for a gold or silver going to file 1 or 9, 100 otherwise, plus 300
//      when the opponent attacks the destination and nothing but the mover covers it;
//   2. the threat's path: for a drop, the drops onto t; for a move along a line, on each square
//      between f and t (nearest f first) the drops onto it, then the moves onto it;
//   3. king moves to squares the opponent does not attack, 100;
//   4. moves of the own pieces next to the own king (U, UL, UR, L, R, D, DL, DR as BLACK sees
//      them, the same absolute order for both sides): captures 50, other moves 100, or 400 onto
//      a square the opponent attacks;
//   5. cheap interpositions on the opponent's lines that back the threat: 150 when better
//      covered by the side to move than by the opponent, and the first of the others at 250.
// The list is not sorted and keeps duplicates (one move can come from two stages with two
// costs); nothing here tests legality beyond what the generators used do, and no pawn drop is
// tested for mate. Appending stops when the list is full. All working lists live on the stack.

// Appends the costed moves of the side to move against the threat, a normal move of the
// opponent.
void generateBreakThreatmate(int limit, const state::NumEffectState& state, Move threatmate,
                             rating::LogProbVector& out);
// The same with the side to move P fixed.
template <Player P>
void generateBreakThreatmate(int limit, const state::NumEffectState& state, Move threatmate,
                             rating::LogProbVector& out);

// Clears `out` and lists the interpositions of the defender (the player other than the move's)
// on the lines of the mover's long-range pieces that back the move: the line that the move
// uncovers behind its origin (not for drops and unpromoted knights), then the line of each of
// the mover's long-range pieces that reach the destination, by piece number. On each square,
// nearest to the first end first: the defender's cheapest move onto it when two of its pieces
// cover it, then its cheapest drop when one does.
void generateBlocksAgainstMove(const state::NumEffectState& state, Move move, MoveVector& out);

// The side to move's drops onto an empty square with costs from c = max(baseCost, 150): a pawn
// c - 100, a lance c - 50, then, only when c is within the limit, knight, silver, gold, bishop
// and rook at c.
void generateDropsWithCost(int limit, const state::NumEffectState& state, Position square, int baseCost,
                           rating::LogProbVector& out);

// The moves of the side to move's piece on the square (nothing when the square holds no piece of
// it): captures 50, others 100, or 400 onto a square the opponent attacks.
void generatePieceMovesWithCost(int limit, const state::NumEffectState& state, Position square,
                                rating::LogProbVector& out);

}  // namespace zuk::move_generation

#endif

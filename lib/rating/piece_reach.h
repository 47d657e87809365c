#ifndef ZUK_RATING_PIECE_REACH_H
#define ZUK_RATING_PIECE_REACH_H

#include "core/basic_type.h"

namespace zuk::state {
class NumEffectState;
}

namespace zuk::rating {

// The reach tests the rating features share. They ask where a piece of a given type and owner
// would reach if it stood on a square, in the position before the move: the moving piece still
// stands on its origin and blocks the lines through it, and whatever stands on the square the
// piece is imagined on does not matter. Table look-ups and one short walk, no allocation.

// One step (or a knight jump) from `from` lands on `target`, or `target` lies on one of the
// piece's lines with every square between empty. A piece never reaches its own square.
bool pieceReaches(const state::NumEffectState& state, PtypeO piece, Position from, Position target);

// How a piece on `square` bears on the 3x3 block around the king on `king` (the king's square
// included), by King8AttackTable: `covers` when one step of the piece lands in the block or its
// line reaches the line's entry square into the block over empty squares. When a line meets the
// block at an entry square on the board but is blocked first, `target` is that entry square and
// `blocker` the first occupied square on the way; otherwise both are 0.
struct KingBlockReach {
  bool covers = false;
  Position target;
  Position blocker;
};
KingBlockReach kingBlockReach(const state::NumEffectState& state, PtypeO piece, Position square, Position king);
// kingBlockReach(...).covers.
bool coversKingBlock(const state::NumEffectState& state, PtypeO piece, Position square, Position king);
// The piece covers the block, or its line toward the block is blocked by a piece (of either
// owner) that itself attacks the entry square.
bool coversKingBlockOrBlockerDoes(const state::NumEffectState& state, PtypeO piece, Position square, Position king);

// One of P's lances, bishops or rooks (promoted or not) attacks the square along one of its
// lines.
bool hasLongLineOf(const state::NumEffectState& state, Player p, Position square);
// The square is one of the eight around `king`.
bool isKingNeighbour(Position square, Position king);

}  // namespace zuk::rating

#endif

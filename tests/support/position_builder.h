#ifndef ZUK_TESTS_SUPPORT_POSITION_BUILDER_H
#define ZUK_TESTS_SUPPORT_POSITION_BUILDER_H

#include "state/simple_state.h"

#include <initializer_list>
#include <random>
#include <vector>

namespace zuk::test {

// Random positions for property tests. All of them pass SimpleState::isConsistent: no two
// unpromoted pawns of one player on a file, no piece on a rank it could never leave, the hand
// counts recomputed. Kings need not be safe.
struct RandomPositionOptions {
  bool blackKing = true;
  bool whiteKing = true;
  // Chance (in percent) that a piece other than a king goes to a hand instead of the board.
  int handPercent = 20;
  // Chance (in percent) that a piece placed on the board is promoted (when it can be).
  int promotedPercent = 20;
};
state::SimpleState randomPosition(std::mt19937& rng, const RandomPositionOptions& options = {});

// The position after `plies` random legal moves from the initial position (fewer when a side
// runs out of moves). Slow: every ply lists the legal moves by brute force.
state::SimpleState randomGamePosition(std::mt19937& rng, int plies);

// One piece of a hand-made fixture: file x and rank y on the board, or x = 0 for owner's hand.
struct PlacedPiece {
  Player owner;
  int x;
  int y;
  Ptype type;
};
// The position holding exactly these pieces (in this order, so their numbers follow from it),
// with the hands counted and `turn` to move. Throws as setPiece does on a bad placement.
state::SimpleState placePieces(std::initializer_list<PlacedPiece> pieces, Player turn = BLACK);
// The same for a list kept in a table of cases.
state::SimpleState placePieces(const std::vector<PlacedPiece>& pieces, Player turn = BLACK);
// The same, with every piece the list leaves out in restTo's hand, so that the position is
// complete (every slot in use) and passes the self-checks.
state::SimpleState placePiecesRestInHand(std::initializer_list<PlacedPiece> pieces, Player restTo, Player turn = BLACK);

// A copy of the position without the piece on `square` (which goes nowhere: its slot is no
// longer in use). Pieces keep their kinds and places; their numbers may change.
state::SimpleState withoutPieceAt(const state::SimpleState& s, Position square);

// Up to `count` copies of s, each with one more pawn of the side to move (the attacker) on an
// empty square outside every block the surroundings keys may take around the other king (at
// least five files or three ranks away), two squares or more from the attacker's own king, on a
// file free of the attacker's pawns; files from 1 to 9, one square a file. Fewer when there are
// not enough such squares or no pawn is left to place.
std::vector<state::SimpleState> farPawnVariants(const state::SimpleState& s, int count);

}  // namespace zuk::test

#endif

#ifndef ZUK_TESTS_SUPPORT_BRUTE_FORCE_MOVES_H
#define ZUK_TESTS_SUPPORT_BRUTE_FORCE_MOVES_H

#include "state/simple_state.h"

#include <cstdint>
#include <vector>

namespace zuk::test {

// A slow move enumerator for tests, written to be obviously right rather than fast, and the
// reference that generators, validity checks and move application are compared with. It reads
// the position's squares and hands once into a board of its own and from then on uses only its
// own movement rules, its own attack test by plain board walks and its own move application: no
// validity check, table or make of the library, so that a fault shared with the library cannot
// hide. Use it as the reference for generators and for random walks through positions.

// One way a piece moves, in BLACK's frame (dy = -1 is forward; WHITE moves the mirrored way);
// a sliding step repeats until it leaves the board or meets a piece.
struct PieceStep {
  int dx;
  int dy;
  bool slides;
};
// The steps of each type, listed in the order the library's generators list the directions, so
// that references built on them can also check the order of generated moves.
const std::vector<PieceStep>& stepsOf(Ptype t);
bool onBoard(int x, int y);
// Whether the piece attacks the square on this board (sliding moves need empty squares between).
bool pieceAttacks(const state::SimpleState& s, Piece piece, Position target);

// Every move the rules allow the side to move, king safety not considered: the moves that
// SimpleState::isValidMove should accept.
std::vector<Move> bruteForceValidMoves(const state::SimpleState& s);

// Whether any piece of the opponent of p attacks p's king; false when p has no king.
bool isKingAttacked(const state::SimpleState& s, Player p);
// Whether any piece of attacker reaches square (empty squares between for sliding moves).
bool isSquareAttacked(const state::SimpleState& s, Player attacker, Position square);

// The legal moves of the side to move: valid, not leaving the own king attacked, and no pawn
// drop that checkmates.
std::vector<Move> bruteForceLegalMoves(const state::SimpleState& s);
bool hasLegalMove(const state::SimpleState& s);

// Leaves of the legal move tree of the given depth.
std::uint64_t bruteForcePerft(const state::SimpleState& s, int depth);

}  // namespace zuk::test

#endif

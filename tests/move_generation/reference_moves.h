#ifndef ZUK_TESTS_MOVE_GENERATION_REFERENCE_MOVES_H
#define ZUK_TESTS_MOVE_GENERATION_REFERENCE_MOVES_H

#include "state/simple_state.h"
#include "support/brute_force_moves.h"

#include <random>
#include <vector>

namespace zuk::test {

// Reference answers for the board-move generators, built from the brute-force enumerator of
// tests/support (every move the position's validity check accepts) and from plain board walks
// that share no table or cache with the library. Each answer is the enumerator's moves of one
// class, cut down by the rules the generators follow, and put in the order the generators
// promise:
// - promotion forms: a pawn, bishop or rook that may promote gives only its promoting move, a
//   lance only its promoting move onto rank 2 (as the mover sees it); every other form the
//   enumerator accepts stays;
// - a piece pinned against its own king moves only along the line through the king;
// - the king moves only where it is not attacked afterwards;
// - captures of the opponent king are added, since the enumerator refuses them.
class ReferenceMoves {
 public:
  explicit ReferenceMoves(const state::SimpleState& s);

  // The on-board moves of the piece on `from` in the per-piece order.
  std::vector<Move> pieceMoves(Position from) const;
  // The same less the moves along the lines set in `mask` (the pin line still applies).
  std::vector<Move> pieceMovesMasked(Position from, int mask) const;
  // Moves of p's pieces onto the square (empty or holding an opponent piece) by increasing
  // piece number, without the piece numbered `excluded`; the king only onto a square the
  // opponent does not attack as the board stands.
  std::vector<Move> movesToSquare(Player p, Position target, int excluded = -1) const;
  // pieceMoves of a piece other than the king, less the moves after which the opponent attacks
  // the destination.
  std::vector<Move> safeMoves(Position from) const;
  // Drops of p onto the empty square, PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK.
  std::vector<Move> dropsToSquare(Player p, Position square) const;
  // The pieces of `attacker` that attack the square, by increasing number.
  std::vector<Piece> attackersOf(Player attacker, Position square) const;
  // Whether the piece on `from` is pinned against its own king.
  bool isPinned(Position from) const;

  const state::SimpleState& position() const { return s_; }

 private:
  bool keptByPin(Piece piece, Position to) const;
  std::vector<Move> computeCandidateMoves(Position from) const;

  state::SimpleState s_;
  std::vector<Move> valid_[2];
  // Valid moves plus king captures, by origin square.
  std::vector<Move> candidates_[Position::SIZE];
};

// Whether the generators list this form of a move: a pawn, bishop or rook that may promote only
// promoting, a lance onto rank 2 (as its owner sees it) only promoting; everything else as valid.
bool keptByGeneratorPolicy(Move m);

// The line bit (0 UL-DR, 1 file, 2 UR-DL, 3 rank) of a move from `from` to `to`; -1 for a jump.
int moveLine(Position from, Position to);

// Positions of seeded random legal games from the initial position. With probability
// checkBias a ply picks a checking move when there is one (a double check when there is one),
// so that many positions are in check.
struct RandomGameOptions {
  int games = 16;
  int plies = 150;
  double checkBias = 0.5;
};
std::vector<state::SimpleState> randomGamePositions(unsigned seed, const RandomGameOptions& options);

// The positions of a few seeded random games with their references, computed once per test
// program and shared by the generator tests.
struct RandomCase {
  state::SimpleState position;
  ReferenceMoves reference;
};
const std::vector<RandomCase>& randomCases();

// Positions of random placements (kings, a few pieces of random kinds and owners, some pieces
// in hand) in which BLACK, to move, is in check and WHITE is not: single and double checks by
// every kind of piece, next to the king and from afar, with pins on either side.
std::vector<state::SimpleState> randomCheckPositions(unsigned seed, int count);
// The positions in check of the random games and random placements (half of them flipped, so
// WHITE is in check), with their references, computed once.
const std::vector<RandomCase>& checkCases();

}  // namespace zuk::test

#endif

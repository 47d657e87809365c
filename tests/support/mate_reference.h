#ifndef ZUK_TESTS_SUPPORT_MATE_REFERENCE_H
#define ZUK_TESTS_SUPPORT_MATE_REFERENCE_H

#include "state/simple_state.h"

#include <random>
#include <string>
#include <vector>

namespace zuk::test {

// A reference for the checkmate searches, written to be plainly right rather than fast: a full
// AND/OR search over the legal moves, sharing no table or generator with the library.
//
// Moves come from the piece steps of brute_force_moves.h (every square a piece reaches by its
// steps, each with and without promotion, and every drop), kept when SimpleState::isValidMove
// accepts them and the mover's king is not attacked afterwards (plain board walks); a pawn drop
// that mates is not legal. That is the set bruteForceLegalMoves gives, found without trying all
// 81 x 81 pairs, so that thousands of small positions are searched in seconds.
//
// The attacker (the side to move) plays checks only; the defender plays every legal move; the
// defender is mated when in check without a legal move. Searches are bounded by an odd number
// of plies.

// The legal moves of the side to move, as bruteForceLegalMoves gives them (in another order).
std::vector<Move> referenceLegalMoves(const state::SimpleState& s);
// Whether m is one of referenceLegalMoves(s): the check that a player's answer is legal.
bool isReferenceLegal(const state::SimpleState& s, Move m);
// The legal moves of the side to move that attack the opponent's king.
std::vector<Move> referenceChecks(const state::SimpleState& s);
// The side to move is in check and has no legal move.
bool isReferenceCheckmated(const state::SimpleState& s);

// Whether the side to move mates in at most `plies` plies (odd; 1 is a mate in one).
bool referenceMatesWithin(const state::SimpleState& s, int plies);
// The length of the shortest mate (1, 3, 5, ...) up to maxPlies; 0 when there is none.
int referenceMateLength(const state::SimpleState& s, int maxPlies);
// Whether the side to move's move m is a check that mates within `plies` plies (m included).
bool referenceMoveMatesWithin(const state::SimpleState& s, Move m, int plies);
// The checks of the side to move that start a mate within `plies` plies.
std::vector<Move> referenceMatingMoves(const state::SimpleState& s, int plies);

// Whether `line` is a legal mating line from s: every move legal, every move of the side to
// move at the start a check, and the defender mated after the last move. On failure `why`
// (when given) says what is wrong.
bool isMatingLine(const state::SimpleState& s, const std::vector<Move>& line, std::string* why = nullptr);

// Seeded small endgames for the checkmate searches: the defender's king (the side not to move),
// mostly the attacker's king too, up to four more pieces of either side near the defending
// king, a few pieces in hand, and the side not to move not in check. The attacker is BLACK or
// WHITE at random.
struct EndgameOptions {
  int maxExtraPieces = 4;
  int maxHandPieces = 3;
  // Chance (percent) that the attacker has a king.
  int attackerKingPercent = 80;
};
state::SimpleState randomEndgame(std::mt19937& rng, const EndgameOptions& options = {});

}  // namespace zuk::test

#endif

#ifndef ZUK_MOVE_GENERATION_ESCAPE_H
#define ZUK_MOVE_GENERATION_ESCAPE_H

#include "core/basic_type.h"
#include "move_generation/move_list.h"
#include "state/num_effect_state.h"

namespace zuk::move_generation {

// Escapes: the moves that answer an attack on one piece. For the king these are the check
// evasions; for any other piece the ways to rescue it, which the quiescence search tries. One
// family serves both, instantiated per player and per type of the attacked piece X, in this
// order:
//   1. captures of the single attacker A by P's other pieces (ascending piece number, a pinned
//      piece only along its pin line, the king only onto a square the opponent does not attack);
//   2. X's own moves: the king's steps from its King8Info; a knight's safe jumps unless it is
//      pinned; for every other type its safe moves (X capturing A comes here, and only when A's
//      square is safe);
//   3. interpositions, on each square strictly between X and A from X outward: every move onto
//      the square by a piece other than X, then every drop onto it.
// When A is PIECE_EMPTY (X not attacked, or attacked by two or more pieces: double check for the
// king) only step 2 is made. An adjacent attacker or a knight leaves nothing to interpose on.
//
// The cheapest variant changes step 3: for the king, every move but only the cheapest drop per
// square; for any other piece, generateSupportedBlocks.
//
// An interposing pawn drop is not tested for mate here; the legal-move listing filters it.
// Everything only reads the position and appends through the store; the store must have room
// (one piece's escapes always fit an empty 600-move list). A king that is not on the board has
// no escapes.

// The escapes of the side to move's king, appended to the vector.
void generateEscapeMoves(const state::NumEffectState& state, MoveVector& out);
// The escapes of P's piece from its single attacker (found from the square's attack set).
template <Player P>
void generateEscapeMoves(const state::NumEffectState& state, Piece attacked, MoveStore& store);
// The escapes of P's king, without the switch on the type.
template <Player P>
void generateEscapeMovesSimple(const state::NumEffectState& state, MoveStore& store);
template <Player P>
void generateEscapeMovesSimpleCheapest(const state::NumEffectState& state, MoveStore& store);
// The escapes of P's piece from the given attacker (PIECE_EMPTY: the piece's own moves only),
// switching on the attacked piece's type.
template <Player P>
void generateEscapeMovesAgainst(const state::NumEffectState& state, Piece attacked, Piece attacker, MoveStore& store);
template <Player P>
void generateEscapeMovesAgainstCheapest(const state::NumEffectState& state, Piece attacked, Piece attacker,
                                        MoveStore& store);
// One member per type of the attacked piece (the 14 piece types PPAWN .. ROOK).
template <Player P, Ptype PT>
void generatePtypeEscapes(const state::NumEffectState& state, Piece attacked, Piece attacker, MoveStore& store);
template <Player P, Ptype PT>
void generatePtypeEscapesCheapest(const state::NumEffectState& state, Piece attacked, Piece attacker, MoveStore& store);

// The single opponent piece attacking P's piece on the square, or PIECE_EMPTY when there are
// none or several.
template <Player P>
Piece findSingleAttacker(const state::NumEffectState& state, Position square);

// Interpositions between P's piece and `target` (a square on a line from it), nearest to the
// piece first: every move onto each square by another piece, then every drop onto it.
template <Player P>
void generateBlockingMoves(const state::NumEffectState& state, Piece piece, Position target, MoveStore& store);
// On each square strictly between `from` and `to`, nearest to `from` first: the cheapest move
// onto it when at least two of P's pieces attack it (so one stays behind the blocker), then the
// cheapest drop when at least one does. `piece` is not read.
template <Player P>
void generateSupportedBlocks(const state::NumEffectState& state, Piece piece, Position from, Position to,
                             MoveStore& store);
// The move (in its promotion forms) of P's cheapest piece attacking the empty square: pawns,
// lances, knights, silvers, golds, bishops, rooks, by piece number, never the king. Nothing when
// that piece is pinned off the line to the square; the next candidate is not tried.
template <Player P>
void generateCheapestMoveToSquare(const state::NumEffectState& state, Position square, MoveStore& store);
// One drop of each type P holds that may stand on the empty square, in the order PAWN, LANCE,
// KNIGHT, SILVER, GOLD, BISHOP, ROOK (no pawn on a file holding P's unpromoted pawn).
template <Player P>
void generateDropsToSquare(const state::NumEffectState& state, Position square, MoveStore& store);
// Only the first drop that generateDropsToSquare would append.
template <Player P>
void generateCheapestDropToSquare(const state::NumEffectState& state, Position square, MoveStore& store);

}  // namespace zuk::move_generation

#endif

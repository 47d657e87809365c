#ifndef ZUK_RECORD_USI_H
#define ZUK_RECORD_USI_H

#include "core/basic_type.h"
#include "state/simple_state.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace zuk::state {
class NumEffectState;
}  // namespace zuk::state

namespace zuk::record::usi {

// Malformed USI position or move text; the message names the offending word or character as
// messages quote outside words (misc::shownWords: control bytes and characters that break the
// line escaped, a long word cut), so that it reaches the user whole through what(): alone (a
// word the reader stopped at) or after a reason ("usi: illegal move moves (mo is not a square)").
class ParseError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Reads the arguments of the USI "position" command: "startpos" or "sfen" with board, side,
// hands and an optional move number, then optionally "moves" and the moves. The position gets
// the initial position (it is not advanced) and moves the moves in order. Every move is
// checked in the position it is played in: a move that the piece cannot make there, that
// drops a piece not in hand, that captures a king or that leaves the mover's king attacked is
// refused with ParseError, as is a hands field that is not SFEN (a count after its piece, "P2",
// or without one, "2"; a count of 0). Two unpromoted pawns of one player on a file throw
// csa::CsaIOError "2FU!".
void parse(const std::string& text, state::SimpleState& position, std::vector<Move>& moves);
// The same, leaving in position the position after the last move.
void parse(const std::string& text, state::SimpleState& position);
// Clears the position and places the pieces of an SFEN board field; ranks and squares the text
// does not reach stay empty.
void parseBoard(const std::string& board, state::SimpleState& position);
// A NumEffectState would bind to the SimpleState& above and keep attack bookkeeping of the
// old position; parse into a SimpleState and convert it.
void parse(const std::string& text, state::NumEffectState& position, std::vector<Move>& moves) = delete;
void parse(const std::string& text, state::NumEffectState& position) = delete;
void parseBoard(const std::string& board, state::NumEffectState& position) = delete;

// The piece letter of position text: upper case for BLACK, lower case for WHITE.
PtypeO charToPtypeO(char c);
// KING, ROOK, BISHOP, GOLD, SILVER, KNIGHT, LANCE, PAWN for "KRBGSNLP"; PTYPE_EMPTY otherwise.
Ptype charToPtype(char c);
// The letter of a drop ("G", "P", "L", "N", "S", "B", "R"); "!" for types no hand holds.
char ptypeToChar(Ptype t);

// Squares: file digit and rank letter, "1a" (18) to "9i" (154). Reading needs two characters
// (std::out_of_range otherwise) in "1"-"9" and "a"-"i" (ParseError otherwise).
Position strToPosition(const std::string& text);
std::string positionToStr(Position square);

// The move word of "7g7f", "8h2b+" or "P*5e" in the position before the move, owned by its side
// to move. The text is read, not judged: whether the move can be played is the caller's
// question (parse asks it). A text of fewer than two characters throws std::out_of_range;
// a shorter move text or bad square characters throw ParseError.
Move strToMove(const std::string& text, const state::SimpleState& position);
// "pass", "win" (MOVE_DECLARE_WIN), "resign" (any other word without a destination), or the
// move text.
std::string moveToStr(Move move);
std::string normalMoveToStr(Move move);
// Capture marked with "x" and a possible but declined promotion with "=": "8hx2b=".
std::string annotatedMoveToStr(Move move);

// Turn position text into one word without "/", "+" or blanks, and back.
void escape(std::string& text);
void unescape(std::string& text);

}  // namespace zuk::record::usi

#endif

#ifndef ZUK_RECORD_CSA_H
#define ZUK_RECORD_CSA_H

#include "core/basic_type.h"
#include "core/csa_names.h"

#include <iosfwd>
#include <string>

namespace zuk::state {
class SimpleState;
}  // namespace zuk::state

namespace zuk::record::csa {

// The names of players, piece types and board cells (playerToStr, ptypeToStr, pieceToStr and
// their readers) and CsaIOError come from core/csa_names.h.

// Squares are two digits, file then rank ("77" is 7g); "00" is a piece in hand and the origin
// of a drop. The first two characters are read; a shorter text throws std::out_of_range and a
// character that is not a digit throws CsaIOError, so every result indexes the 256-cell board
// (a digit pair may still name a border cell, such as "10").
Position strToPosition(const std::string& text);
// "00" for square 0, else the file and rank digits.
std::string positionToStr(Position square);
std::ostream& writePosition(std::ostream& os, Position square);
// Write the square text or type code into buffer at offset and offset + 1 (the buffer must be
// long enough) and return a copy of the buffer.
std::string fillPositionText(Position square, std::string& buffer, int offset);
std::string fillPtypeText(Ptype t, std::string& buffer, int offset);

// The seven-character move text: sign, origin ("00" for a drop), destination and the code of
// the moved piece after the move ("+8822UM"). MOVE_DECLARE_WIN is "%KACHI", every other word
// from 1 to 511 (MOVE_INVALID among them) "%TORYO", a word without squares "%PASS".
// fillMoveText first makes buffer exactly seven characters long.
std::string fillMoveText(Move move, std::string& buffer);
std::string moveToStr(Move move);
std::ostream& writeMove(std::ostream& os, Move move);
// moveToStr, then for a move with a destination "x" and the captured code when it captures and
// "+" when it promotes: "+8822UMxKA+".
std::string annotatedMoveToStr(Move move);

// Reads a move text (or "%KACHI", "%TORYO", "%PASS") in the position before the move. Only the
// text is checked: a drop of a promoted code throws "drop with promote ?! in csa::strToMove ",
// a type that is neither the type on the origin nor its promotion "bad promotion in
// csa::strToMove ", a square off the board "square off the board in csa::strToMove ", each
// followed by the text. Whether the move may be played is the caller's check
// (SimpleState::isValidMove). Text too short for its squares throws std::out_of_range.
Move strToMove(const std::string& text, const state::SimpleState& state);

}  // namespace zuk::record::csa

#endif

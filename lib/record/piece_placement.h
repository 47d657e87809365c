#ifndef ZUK_RECORD_PIECE_PLACEMENT_H
#define ZUK_RECORD_PIECE_PLACEMENT_H

#include "core/basic_type.h"
#include "state/simple_state.h"

namespace zuk::record {

// Position text from outside (SFEN, CSA set-up lines) may ask for pieces that the forty-piece
// set cannot hold or for squares that are no squares. The readers ask here first, so that they
// can refuse such text with their own exception and a message naming the text, instead of
// reaching SimpleState::setPiece with it.
//
// The reason why setPiece must not be called with these arguments, or nullptr when it may:
// "not a piece", "a king cannot be in hand", "a promoted piece cannot be in hand", "square off
// the board", "square already occupied", "too many pieces of a kind".
const char* placementProblem(const state::SimpleState& state, Player owner, Position square, Ptype ptype);

}  // namespace zuk::record

#endif

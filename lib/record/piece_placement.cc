/*
 * Judges whether a piece may be set on a square or put in hand before SimpleState::setPiece is
 * called. It checks the type, the square, and whether the forty-piece set still has an unused
 * piece of that kind for the owner.
 */
#include "record/piece_placement.h"

#include "core/ptype_table.h"

namespace zuk::record {
namespace {

// A king has one numbered piece per owner. Any other kind is free if some number from indexMin to
// indexLimit of its basic type is not yet in use.
bool hasFreeSlot(const state::SimpleState& state, Player owner, Ptype basic) {
  if (basic == KING) return !state.isPieceInUse(Piece::kingNumber(owner));
  for (int number = PtypeTable::indexMin(basic); number < PtypeTable::indexLimit(basic); ++number)
    if (!state.isPieceInUse(number)) return true;
  return false;
}

}  // namespace

const char* placementProblem(const state::SimpleState& state, Player owner, Position square, Ptype ptype) {
  if (!isValidPtype(ptype) || !isPiece(ptype)) return "not a piece";
  if (square.isPieceStand()) {
    if (ptype == KING) return "a king cannot be in hand";
    if (isPromoted(ptype)) return "a promoted piece cannot be in hand";
  } else {
    if (!square.isOnBoard()) return "square off the board";
    if (!state.boardWord(square).isEmptyCell()) return "square already occupied";
  }
  // Promoted pieces take the slot of their basic kind, so a dragon counts against the two rooks.
  if (!hasFreeSlot(state, owner, unpromote(ptype))) return "too many pieces of a kind";
  return nullptr;
}

}  // namespace zuk::record

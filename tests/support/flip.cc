/*
 * Builds the flipped position piece by piece from the original's numbers, and flips move lists
 * element by element.
 */
#include "support/flip.h"

namespace zuk::test {

state::SimpleState flipped(const state::SimpleState& s) {
  state::SimpleState result;
  // Numbers are visited in increasing order, which keeps the numbering order the header promises;
  // unused numbers are skipped.
  for (int number = 0; number < Piece::SIZE; ++number) {
    if (!s.isPieceInUse(number)) continue;
    const Piece piece = s.pieceWord(number);
    result.setPiece(alt(piece.owner()), flipped(piece.square()), piece.ptype());
  }
  // Runs once, after every piece, stand pieces included, has been placed.
  result.recomputeHandsAndPawnFiles();
  result.setTurn(alt(s.turn()));
  return result;
}

std::vector<Move> flipped(const std::vector<Move>& moves) {
  std::vector<Move> result;
  result.reserve(moves.size());
  for (const Move m : moves) result.push_back(flipped(m));
  return result;
}

}  // namespace zuk::test

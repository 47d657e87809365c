/*
 * Reads both sides' pinned pieces into e and sums minus a quarter of each one's king-relative
 * value.
 */
#include "eval/pin_term.h"

#include "eval/king_relative_term.h"

namespace zuk::eval {

int pinnedPiecePenalty(ProgressEval& e, const state::NumEffectState& state) {
  e.pinnedPieces[0] = state.pinnedPieces(BLACK);
  e.pinnedPieces[1] = state.pinnedPieces(WHITE);
  int sum = 0;
  for (const int owner : {1, 0}) {
    PieceMask pinned = e.pinnedPieces[owner];
    while (pinned.any()) sum -= KingRelativeTerm::pieceValue(state, state.pieceWord(pinned.takeOneBit())) / 4;
  }
  // Quarters truncate per piece before scaling: a sum of -300 at progress16 8 gives -150.
  return sum * e.progressRecord.progress16().value() / 16;
}

}  // namespace zuk::eval

/*
 * Builds the per-position context the rating features read. make gathers the opponent king's
 * neighbour squares (only when that king is on the board), both pinned masks, the progress and the
 * own king's attacked-neighbour count, then empties both per-square caches. The one-argument make
 * measures progress and pins on the position itself. update records the move in the history first
 * and then rebuilds from the position after it.
 */
#include "rating/move_rating_context.h"

#include "eval/king_area_progress.h"
#include "state/num_effect_state.h"

#include <algorithm>

namespace zuk::rating {

MoveRatingContext::MoveRatingContext() {
  // -1 marks every square as not computed yet; the features fill entries on first use.
  std::fill(std::begin(effectCodeCache), std::end(effectCodeCache), std::int8_t{-1});
  std::fill(std::begin(patternCodeCache), std::end(patternCodeCache), -1);
}

// Example: a sum of 100 gives 12; a sum of 130 gives 16, capped to 15.
int MoveRatingContext::progressFromKingAreaSum(int sum) { return std::min(sum / 8, MAX_PROGRESS); }

int MoveRatingContext::countAttackedKingNeighbours(const state::NumEffectState& state, Player p) {
  const Position king = state.kingSquareOf(p);
  // Without a king there are no neighbours to look at (and the cells around square 0 are not
  // part of the board array's border).
  if (king.isPieceStand()) return 0;
  const Player attacker = alt(p);
  int count = 0;
  for (int dx = -1; dx <= 1; ++dx) {
    for (int dy = -1; dy <= 1; ++dy) {
      if (dx == 0 && dy == 0) continue;
      const Position neighbour = king + Offset(dx, dy);
      if (!state.boardWord(neighbour).isEdge() && state.hasEffectAt(attacker, neighbour)) ++count;
    }
  }
  // The edge-file bonus counts even when no neighbour is attacked; a king on file 9 with two
  // attacked neighbours gives 3, and more attacked neighbours still give 3.
  if (king.x() == 1 || king.x() == 9) ++count;
  return std::min(count, 3);
}

void MoveRatingContext::make(const state::NumEffectState& state, PieceMask myPinnedPieces, PieceMask opPinnedPieces,
                             int gameProgress) {
  const Player turn = state.turn();
  kingNeighbourSquares.clear();
  const Position opponentKing = state.kingSquareOf(alt(turn));
  if (!opponentKing.isPieceStand()) state::collectKingNeighbourSquares(turn, state, opponentKing, kingNeighbourSquares);
  myPinned = myPinnedPieces;
  opPinned = opPinnedPieces;
  progress = gameProgress;
  attackedKingNeighbours = countAttackedKingNeighbours(state, turn);
  // Reset on every make: entries hold codes of the position they were computed for and must not
  // carry over to the next one.
  std::fill(std::begin(effectCodeCache), std::end(effectCodeCache), std::int8_t{-1});
  std::fill(std::begin(patternCodeCache), std::end(patternCodeCache), -1);
}

void MoveRatingContext::make(const state::NumEffectState& state) {
  const eval::KingAreaProgress measure(state);
  const Player turn = state.turn();
  make(state, state.pinnedPieces(turn), state.pinnedPieces(alt(turn)),
       progressFromKingAreaSum(measure.progress(0) + measure.progress(1)));
}

void MoveRatingContext::update(const state::NumEffectState& stateAfterMove, Move move) {
  history.push(move);
  make(stateAfterMove);
}

}  // namespace zuk::rating

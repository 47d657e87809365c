#ifndef ZUK_RATING_MOVE_RATING_CONTEXT_H
#define ZUK_RATING_MOVE_RATING_CONTEXT_H

#include "core/basic_type.h"
#include "game/move_stack.h"
#include "state/king_neighbour_squares.h"

#include <cstdint>

namespace zuk::state {
class NumEffectState;
}

namespace zuk::rating {

// What the rating features need again and again about one position, gathered once before its
// moves are rated: the moves that led to it, the pinned pieces of both sides, how exposed the
// own king is, the stage of the game, the squares around the opponent king worth driving a
// defender from, and two per-square caches that the features fill on first use.
//
// The features write the caches while they rate, so a context (and the position it was made
// for) serves one thread: each searcher keeps its own. make does only fixed work, because every
// node of the search rebuilds its context; the costly per-square codes are left to the caches.
class MoveRatingContext {
 public:
  static constexpr int MAX_PROGRESS = 15;
  static constexpr int PROGRESS_CLASSES = 8;

  // The moves that led to the position, newest last above the two bottom entries; the newest is
  // the opponent's last move. The searches write it directly; make leaves it alone.
  game_playing::MoveStack history;
  // Squares (values) around the opponent king chosen by state::collectKingNeighbourSquares.
  state::KingNeighbourSquareList kingNeighbourSquares;
  // The pinned pieces of the side to move, and of its opponent.
  PieceMask myPinned;
  PieceMask opPinned;
  // Neighbours of the own king (on the board) that the opponent attacks, plus 1 for a king on
  // file 1 or 9; at most 3. 0 without an own king.
  int attackedKingNeighbours = 0;
  // Stage of the game, 0 (opening) to 15; its half is the progress class of the features.
  int progress = 0;
  // Per-square caches of the features, indexed by square value; negative means not computed.
  // The features fill them through the read-only context they are given, hence mutable.
  mutable std::int8_t effectCodeCache[Position::SIZE];
  mutable std::int32_t patternCodeCache[Position::SIZE];

  MoveRatingContext();

  // Everything but the history, from the position with the given pinned masks and progress.
  void make(const state::NumEffectState& state, PieceMask myPinnedPieces, PieceMask opPinnedPieces, int gameProgress);
  // The same with the progress measured on the position (its king-area progress) and the pinned
  // pieces read from it.
  void make(const state::NumEffectState& state);
  // Pushes the move onto the history, then runs make on the position after it.
  void update(const state::NumEffectState& stateAfterMove, Move move);

  // 0..7: which of a feature's eight progress copies applies.
  int progressClass() const { return progress / 2; }

  // The game progress from the sum of both sides' king-area progress: an eighth of it, at most 15.
  static int progressFromKingAreaSum(int sum);
  // Neighbours of P's king that P's opponent attacks, with the edge-file bonus, capped at 3.
  static int countAttackedKingNeighbours(const state::NumEffectState& state, Player p);
};

}  // namespace zuk::rating

#endif

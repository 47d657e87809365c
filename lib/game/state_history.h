#ifndef ZUK_GAME_STATE_HISTORY_H
#define ZUK_GAME_STATE_HISTORY_H

#include "core/basic_type.h"
#include "state/num_effect_state.h"

#include <vector>

namespace zuk::game_playing {

// The initial position of a game, the moves played since and the current position. Moving
// forward updates the current position incrementally; taking a move back only marks it stale,
// and the next reader replays the game from the initial position. Take-backs are rare in a game
// (a book probe, the speculative search's predictions), so this trades one replay for an undo
// record per move.
//
// Invariant: when not stale, current() is initial() with every move of moves() applied in order.
class StateHistory {
 public:
  // The standard initial position.
  StateHistory();
  explicit StateHistory(const state::SimpleState& initial);

  const state::NumEffectState& initial() const { return initial_; }
  // The current position, replayed first when stale.
  const state::NumEffectState& current() {
    if (stale_) rebuild();
    return current_;
  }
  bool isStale() const { return stale_; }
  const std::vector<Move>& moves() const { return moves_; }

  // Appends the move and applies it to the current position (replayed first when stale).
  void pushMove(Move move);
  // Drops the last move; the current position is replayed when next read.
  void popMove();
  // A pass of the side to move, and its cheap take-back.
  void pushPass();
  void popPass();
  // The current position becomes the initial position with every move applied.
  void rebuild();
  // A new game from this position.
  void reset(const state::SimpleState& initial);

 private:
  // Plays a move or a pass of the side to move on a position.
  static void apply(state::NumEffectState& position, Move move);

  state::NumEffectState initial_;
  state::NumEffectState current_;
  bool stale_;
  std::vector<Move> moves_;
};

}  // namespace zuk::game_playing

#endif

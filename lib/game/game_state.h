#ifndef ZUK_GAME_GAME_STATE_H
#define ZUK_GAME_GAME_STATE_H

#include "core/basic_type.h"
#include "game/move_stack.h"
#include "game/repetition_counter.h"
#include "game/sennichite.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

#include <memory>
#include <vector>

namespace zuk::game_playing {

// The game in progress as the players see it: the current position with its attack
// bookkeeping, the initial position, the moves played, the repetition record and the move stack
// the searches read. Moves come in one at a time through pushMove, which answers the repetition
// verdict of the position reached, and go out through popMove.
//
// The parts live in one 16-byte aligned block behind a pointer, so that a game state is cheap to
// hand around and the two positions in it keep the alignment their tables want. A game state is
// copied only through clone(); a copy is fully independent (the speculative search plays
// predicted moves on one).
class GameState {
 public:
  // Answers of isIllegal.
  enum Legality : int {
    LEGAL = 0,
    PAWN_DROP_CHECKMATE = 1,
    KING_LEFT_IN_CHECK = 2,
    INVALID_MOVE = 3,
  };

  explicit GameState(const state::SimpleState& initial);
  ~GameState();
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  // The current position, replayed first after a take-back.
  const state::NumEffectState& state() const;
  const state::NumEffectState& initialState() const;

  // Plays the move (or a pass) and returns the repetition verdict of the position it reaches,
  // judged before that position is recorded. The move must be legal here; a word that is not
  // even a valid move of the side to move throws std::invalid_argument and changes nothing.
  // The value is kept in moveValues().
  Sennichite pushMove(Move move, int value = 0);
  // Takes back the last move and returns it; throws std::logic_error when no move was played.
  Move popMove();

  // LEGAL, PAWN_DROP_CHECKMATE, KING_LEFT_IN_CHECK or INVALID_MOVE (also for a move of the side
  // not to move). The game is not changed.
  int isIllegal(Move move) const;

  std::shared_ptr<GameState> clone() const;

  const RepetitionCounter& counter() const;
  // The initial position's key first, the current position's last.
  const std::vector<hash::HashKey>& hashHistory() const;
  const MoveStack& moveStack() const;
  int moveCount() const;
  bool hasMoves() const;
  const std::vector<int>& moveValues() const;

 private:
  struct Impl;
  explicit GameState(std::unique_ptr<Impl> impl);

  std::unique_ptr<Impl> impl_;
};

}  // namespace zuk::game_playing

#endif

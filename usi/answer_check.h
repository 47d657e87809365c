#ifndef ZUK_USI_ANSWER_CHECK_H
#define ZUK_USI_ANSWER_CHECK_H

#include "game/computer_player.h"
#include "game/game_state.h"

namespace front_end {

// The last net before an answer reaches the GUI. The game state refuses only words that are not
// moves of the side to move; a move that leaves the king attacked or drops a pawn to mate would
// be played and sent, and the GUI would count the game lost. So every answer is tested here: a
// move must be legal in the game, "win" must be a win the side to move can declare. A failing
// answer is reported on standard error and replaced by the first legal move, or by a resignation
// when there is none. A resignation stands as the player gave it.
zuk::game_playing::MoveWithComment playableAnswer(const zuk::game_playing::GameState& game,
                                                  const zuk::game_playing::MoveWithComment& answer);

}  // namespace front_end

#endif

#ifndef ZUK_USI_PLAYER_FACTORY_H
#define ZUK_USI_PLAYER_FACTORY_H

#include "front_end_state.h"

#include "game_playing/computer_player.h"

#include <memory>

namespace front_end {

// The engine's player for a new game, built from the options then current: the search player,
// under a book player that follows the opening book when the game starts from the standard
// initial position. The book is opened at the first call; without one the engine plays on
// without the book layer.
std::unique_ptr<zuk::game_playing::ComputerPlayer> makePlayer(FrontEndState& frontEnd, zuk::Player engineSide,
                                                              const UsiGameRecord& record);

}  // namespace front_end

#endif

#ifndef ZUK_USI_GAME_CONTEXT_H
#define ZUK_USI_GAME_CONTEXT_H

#include "core/basic_type.h"
#include "game/computer_player.h"
#include "game/game_state.h"
#include "game/sennichite.h"
#include "state/simple_state.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace front_end {

// The game that a "position" command describes: where it started and the moves played since.
struct UsiGameRecord {
  zuk::state::SimpleState initialState{zuk::state::HIRATE};
  std::vector<zuk::Move> moves;
};

// Whether two records start from the same position: the same pieces on the same squares, the
// same pieces in hand and the same side to move.
bool sameStart(const zuk::state::SimpleState& a, const zuk::state::SimpleState& b);

// Whether `next` is the game `running` plus exactly one move of the opponent of `engineSide`:
// the only case in which the running search thread can go on with the game instead of starting
// a new one.
bool continuesGame(const UsiGameRecord& running, const UsiGameRecord& next, zuk::Player engineSide);

// The side the engine plays in a game given by its record: the side to move at its end.
zuk::Player engineSideOf(const UsiGameRecord& record);

// The game being played: built by the engine for each new game, played by one search thread.
// The command loop reads the record (to test whether a new position continues the game) and
// stops the player's search; everything else belongs to the search thread while it runs.
//
// Members are destroyed in reverse order: the player stack before the game state it searched on,
// and both before the record.
struct GameContext {
  GameContext(const UsiGameRecord& record, std::unique_ptr<zuk::game_playing::ComputerPlayer> player,
              zuk::Player engineSide);
  GameContext(const GameContext&) = delete;
  GameContext& operator=(const GameContext&) = delete;

  // The record's moves grow with every move played, under `mutex`.
  UsiGameRecord record;
  zuk::game_playing::GameState gameState;
  std::unique_ptr<zuk::game_playing::ComputerPlayer> player;
  // The engine's clock (milliseconds) at the game's first timed "go", its main time for the game;
  // -1 until then. Search thread only.
  std::int64_t mainTime = -1;
  zuk::Player engineSide;
  // The engine's last answer and the repetition verdict on the last position entered, for the
  // ending of the game's record.
  zuk::Move lastAnswer = zuk::MOVE_INVALID;
  zuk::game_playing::Sennichite lastVerdict;
  // Guards the record's moves, the game state, the player's record of the moves and the two
  // fields above.
  std::mutex mutex;
};

}  // namespace front_end

#endif

/*
 * Supplies the default hook bodies that ComputerPlayer subclasses inherit, the two search-free
 * players, and the arithmetic that charges time already spent to a move clock.
 */
#include "game/computer_player.h"

#include "core/random.h"
#include "game/game_state.h"
#include "move_generation/all_moves.h"
#include "state/num_effect_state.h"

#include <algorithm>

namespace zuk::game_playing {

// Example: main time 1000, used 900, byoyomi 3000, spent 500. fromMainTime is clamp(100, 0, 500) =
// 100, so used becomes 1000 and byoyomi becomes 3000 - 400 = 2600. An overspent main time clamps
// to 0, so all of `spent` comes from byoyomi.
MoveClock MoveClock::charged() const {
  MoveClock clock = *this;
  clock.spent = 0;
  if (spent <= 0) return clock;
  const std::int64_t fromMainTime = std::clamp<std::int64_t>(remaining(), 0, spent);
  clock.used += fromMainTime;
  if (byoyomi > 0) clock.byoyomi = std::max<std::int64_t>(byoyomi - (spent - fromMainTime), 0);
  return clock;
}

ComputerPlayer::~ComputerPlayer() = default;

bool ComputerPlayer::isReasonableMove(const GameState&, Move, int) { return true; }

void ComputerPlayer::setInitialState(const state::SimpleState&) {}

void ComputerPlayer::allowSpeculativeSearch(bool allowed) { speculative_search_allowed_ = allowed; }

// With no search to stop, the request always counts as taken.
bool ComputerPlayer::stopSearchNow() { return true; }

void ComputerPlayer::clearStopRequest() {}

void ComputerPlayer::giveBackSearchResources() {}

std::unique_ptr<ComputerPlayer> ResignPlayer::clone() const { return std::make_unique<ResignPlayer>(); }

void ResignPlayer::pushMove(Move) {}

void ResignPlayer::popMove() {}

MoveWithComment ResignPlayer::selectBestMove(const GameState&, const MoveClock&) {
  return MoveWithComment(MOVE_INVALID);
}

std::unique_ptr<ComputerPlayer> RandomPlayer::clone() const { return std::make_unique<RandomPlayer>(); }

void RandomPlayer::pushMove(Move) {}

void RandomPlayer::popMove() {}

MoveWithComment RandomPlayer::selectBestMove(const GameState& game, const MoveClock&) {
  move_generation::MoveVector moves;
  move_generation::generateLegalMoves(game.state(), moves);
  if (moves.empty()) return MoveWithComment(MOVE_INVALID);
  const std::uint32_t r = randomWithTimeSeed();
  // The random draw picks one legal move, indexed by the draw modulo the number of moves.
  return MoveWithComment(moves[r % moves.size()]);
}

}  // namespace zuk::game_playing

#include "stand_in_player.h"

#include "output.h"

#include "game/game_state.h"
#include "move_generation/all_moves.h"
#include "state/apply_move.h"
#include "state/num_effect_state.h"

#include <chrono>
#include <string>

namespace front_end {

using zuk::game_playing::ComputerPlayer;
using zuk::game_playing::MoveWithComment;

std::unique_ptr<ComputerPlayer> StandInSearchPlayer::clone() const { return std::make_unique<StandInSearchPlayer>(); }

std::unique_ptr<ComputerPlayer> makeStandInPlayer(const NewGame& game) {
  return underBook(game, std::make_unique<StandInSearchPlayer>());
}

void StandInSearchPlayer::pushMove(zuk::Move) {}

void StandInSearchPlayer::popMove() {}

MoveWithComment StandInSearchPlayer::selectBestMove(const zuk::game_playing::GameState& game,
                                                    const zuk::game_playing::MoveClock& clock) {
  writeLine("info string stand-in search: limit " + std::to_string(clock.mainTime) + " elapsed " +
            std::to_string(clock.used) + " byoyomi " + std::to_string(clock.byoyomi) + " increment " +
            std::to_string(clock.increment));
  // The wait lasts at most byoyomi milliseconds; stopped or timed out, the search still answers
  // with a move.
  if (clock.byoyomi >= GoRequest::InfiniteByoyomiMilliseconds) thinkUntilStopped(clock.byoyomi);
  const zuk::Move mate = mateInOne(game);
  if (mate != zuk::MOVE_INVALID) return MoveWithComment(mate);
  return random_.selectBestMove(game, clock);
}

zuk::Move StandInSearchPlayer::mateInOne(const zuk::game_playing::GameState& game) {
  zuk::state::NumEffectState position(game.state());
  zuk::move_generation::MoveVector moves;
  zuk::move_generation::generateLegalMoves(position, moves);
  for (zuk::Move move : moves) {
    bool mates = false;
    // makeUnmakeMove plays the move, runs the callback on the position after it, then takes it
    // back; the move mates when the opponent has no legal reply there.
    zuk::state::makeUnmakeMove(position, move, [&](zuk::Position) {
      zuk::move_generation::MoveVector replies;
      zuk::move_generation::generateLegalMoves(position, replies);
      mates = replies.empty();
    });
    // A pawn dropped to mate is not a legal move, and the generator leaves it out.
    if (mates) return move;
  }
  return zuk::MOVE_INVALID;
}

void StandInSearchPlayer::thinkUntilStopped(std::int64_t milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  thinking_ = true;
  // A stop that came before the thinking began is dropped here; stopSearchNow refused it then
  // anyway.
  stopRequested_ = false;
  condition_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopRequested_; });
  thinking_ = false;
}

bool StandInSearchPlayer::stopSearchNow() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Refusing here makes SearchControl::stop offer the request again until the thinking has begun.
  if (!thinking_) return false;
  stopRequested_ = true;
  condition_.notify_all();
  return true;
}

}  // namespace front_end

#ifndef ZUK_USI_STAND_IN_PLAYER_H
#define ZUK_USI_STAND_IN_PLAYER_H

#include "go_request.h"
#include "player_factory.h"

#include "game/computer_player.h"

#include <condition_variable>
#include <memory>
#include <mutex>

namespace front_end {

// A player in the search player's place that answers at once: the player of the stand-in engine
// (the random baseline of matches) and of the front end's tests, and makePlayer's until the
// search player is in. It answers with a random legal move (the library's RandomPlayer), except
// that it plays a mate in one when it has one, so that its games come to an end in a few hundred
// moves instead of wandering on for thousands. It reports on an "info string" line the clock
// values a search would have been given. Like a search it keeps thinking on a search without a
// real limit ("go infinite", whose byoyomi is an hour) until it is told to stop, so that the
// GUI's "stop" has something to reach.
class StandInSearchPlayer : public zuk::game_playing::ComputerPlayer {
 public:
  std::unique_ptr<ComputerPlayer> clone() const override;
  void pushMove(zuk::Move move) override;
  void popMove() override;
  // The line reads "info string stand-in search: limit M elapsed U byoyomi B increment I", the
  // clock in milliseconds.
  zuk::game_playing::MoveWithComment selectBestMove(const zuk::game_playing::GameState& game,
                                                    const zuk::game_playing::MoveClock& clock) override;
  // Taken only while the player is thinking; a request before that is not kept.
  bool stopSearchNow() override;

 private:
  void thinkUntilStopped(std::int64_t milliseconds);
  // A legal move after which the opponent has none; MOVE_INVALID when there is no such move.
  static zuk::Move mateInOne(const zuk::game_playing::GameState& game);

  std::mutex mutex_;
  std::condition_variable condition_;
  bool thinking_ = false;
  bool stopRequested_ = false;
  zuk::game_playing::RandomPlayer random_;
};

// The stand-in under the book layer, as makePlayer stacks the search player: the player of the
// stand-in engine (the random baseline of matches) and of the front end's tests, which want
// instant answers.
std::unique_ptr<zuk::game_playing::ComputerPlayer> makeStandInPlayer(const NewGame& game);

}  // namespace front_end

#endif

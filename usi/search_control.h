#ifndef ZUK_USI_SEARCH_CONTROL_H
#define ZUK_USI_SEARCH_CONTROL_H

#include "game/computer_player.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace front_end {

// The answer rule between the command loop and a game's search thread: every "go" gets exactly
// one "bestmove", in order, and a search asked to hold its answer ("go infinite", "go ponder")
// writes it only once the GUI lets it go ("stop", "ponderhit"), however soon it is ready.
//
// The loop hands over at most one search at a time: before it hands over the next, it stops
// the one still running and waits for its answer. So one flag set describes the search in
// flight, and every change wakes whoever waits on it.
//
// A stop request reaches the player only while it is searching; a request that comes before
// the search has reached the player is delivered as soon as it does, so a "stop" right behind
// its "go" is never lost.
class SearchControl {
 public:
  // Loop side.
  // A search has been handed to the thread.
  void handedOver(bool holdAnswer);
  // The held answer may go ("ponderhit").
  void release();
  // Lets the answer go and asks the player to end its search; returns once the request has
  // reached the player or the search has answered. `gameEnds`: the game is over ("gameover",
  // "usinewgame", "quit"), so the answer will not be played.
  void stop(zuk::game_playing::ComputerPlayer& player, bool gameEnds = false);
  // Waits until the search handed over has answered; false when it has not within the time.
  bool waitAnswered(std::chrono::milliseconds timeout);
  // A search has been handed over and has not answered yet.
  bool pending() const;
  // The answer of the search handed over waits for the GUI ("stop", "ponderhit").
  bool holding() const;

  // Search thread side.
  void enterPlayer();
  void leavePlayer();
  // Waits while the answer is held. True when the answer, once out, counts as played: the
  // search was not held (a "stop" only hurries it), or "ponderhit" let it go; false when it was
  // held and "stop" let it go (it stands only if the GUI sends it back in the game), or the game
  // ended.
  bool waitForRelease();
  // The "bestmove" line is out (or the thread is gone and nothing more will answer).
  void answered();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool pending_ = false;
  bool hold_ = false;
  bool inPlayer_ = false;
  bool stopDelivered_ = false;
  bool answerStands_ = false;
};

}  // namespace front_end

#endif

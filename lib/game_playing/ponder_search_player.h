#ifndef ZUK_GAME_PLAYING_PONDER_SEARCH_PLAYER_H
#define ZUK_GAME_PLAYING_PONDER_SEARCH_PLAYER_H

#include "core/basic_type.h"
#include "game/computer_player.h"
#include "game_playing/time_control.h"

#include <ctime>
#include <functional>
#include <memory>

namespace zuk::game_playing {

class SearchPlayer;
class SpeculativeAllMoves;

// The player that thinks on the opponent's time, over the engine's search player.
//
// When it has chosen a move it keeps a copy of the game; when that move is played it plays it on
// the copy and starts the speculative run there. The opponent's move is passed to the run. At the
// next move request, when the run was made on the position the opponent has just moved from, it
// waits for the run's reply to that move and plays it without a search; otherwise, or without a
// reply, it writes "search again " and the date on the error stream and lets the searcher search
// on what is left of the move's time, at once: a run that has not handed its thread back is set
// aside and ends on its own thread beside that search. The wait does not outlast the point where
// the player gives up on the run (giveUpMilliseconds); a run given up answers with the last line it
// showed for the opponent's move, when it showed one (written as the answer's "info" line), and
// nothing on the move's clock waits for a run's end or for its tables to go: those go on the
// background deletion thread.
//
// Every operation but stopSearchNow runs on the game's search thread. stopSearchNow comes from
// the command thread: it reaches the searcher and ends a wait for the run's reply as a passed
// deadline would, without waiting for any of the model's locks.
class SpeculativeSearchPlayer : public ComputerPlayer {
 public:
  // Milliseconds of a steady clock.
  using Clock = std::function<std::int64_t()>;

  // Owns the searcher from the start. The clock times the move request, so that the searcher
  // is left what the wait for the run's reply and the end of the run did not spend, to the
  // millisecond.
  SpeculativeSearchPlayer(Player ownSide, std::unique_ptr<SearchPlayer> searcher, Clock clock = {});
  // Stops and joins the run before the searcher goes.
  ~SpeculativeSearchPlayer() override;
  SpeculativeSearchPlayer(const SpeculativeSearchPlayer&) = delete;
  SpeculativeSearchPlayer& operator=(const SpeculativeSearchPlayer&) = delete;

  // Over a copy of the searcher, with a new model, nothing saved and speculation not allowed.
  std::unique_ptr<ComputerPlayer> clone() const override;
  // The engine's own move starts a run on the saved copy (its "info" lines silenced); the
  // opponent's move goes to the run.
  void pushMove(Move move) override;
  void popMove() override;
  MoveWithComment selectBestMove(const GameState& game, const MoveClock& clock) override;
  // True when the searcher's search or a wait for the run's reply was stopped.
  bool stopSearchNow() override;
  void clearStopRequest() override;
  // The searcher's; the runs give back their own as they end.
  void giveBackSearchResources() override;

  // Not allowed any more (the game is over for it): every run, set aside ones included, is asked
  // to stop, without a wait.
  void allowSpeculativeSearch(bool allowed) override;
  // Keeps a copy of the game for the next own move and lets the run go without a wait (a run not
  // ended is set aside).
  void saveGameState(const GameState& game);
  // The wait's limits on the run's search of the opponent's move: the searcher's, both 500 ms
  // shorter when the standard time is above 2 seconds (ponderWaitLimits, time_control.h #4).
  TimeLimits assignTime(const GameState& game, const MoveClock& clock) const;
  // When, from the request, the player stops waiting for the run and searches for itself
  // (ponderGiveUpMilliseconds, time_control.h #5), from the limits the wait uses.
  static std::int64_t giveUpMilliseconds(std::int64_t searchMaximum, const TimeLimits& waitLimits);
  void setSpeculativeEnabled(int enabled);

  SearchPlayer& searcher() const { return *searcher_; }
  SpeculativeAllMoves& model() const { return *speculative_; }
  bool hasSavedState() const { return saved_state_ != nullptr; }

 private:
  MoveWithComment searchAgain(const GameState& game, MoveClock clock, std::int64_t startMs);

  std::unique_ptr<SearchPlayer> searcher_;
  std::shared_ptr<GameState> saved_state_;
  std::unique_ptr<SpeculativeAllMoves> speculative_;
  Player own_side_;
  Clock clock_;
};

}  // namespace zuk::game_playing

#endif

#ifndef ZUK_USI_ENGINE_H
#define ZUK_USI_ENGINE_H

#include "csa_game_log.h"
#include "game_context.h"
#include "go_mate.h"
#include "go_request.h"
#include "move_queue.h"
#include "options.h"
#include "player_factory.h"
#include "playing_data.h"
#include "search_control.h"
#include "search_thread.h"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace front_end {

// The engine as the USI command loop sees it. The loop only reads lines, parses them and calls
// this small interface; the game being played, its search thread, the queue between the two,
// the opening book and the CSA record live behind it, so that the searches to come plug in
// here without the loop knowing how a game is played.
//
// All calls come from the command loop's thread. Answers ("bestmove", "checkmate") are written
// by the search threads; the rule that every "go" gets exactly one, in order, and that an
// unlimited or pondering search holds it until "stop" or "ponderhit", is kept here and in
// SearchControl. A "go mate" runs on a thread of its own beside the game's.
//
// At most one game runs, on one search thread. A "go" whose position is the running game plus
// the opponent's reply hands the reply to that thread; any other "go" ends the running game
// (its search, if any, is stopped and still answers) and starts a new one with a new player.
// A failure after which the engine cannot play at all (its move-rating model could not be
// loaded): the command loop reports it like any failed command, then ends as on "quit".
class EngineUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the first "isready" readies for the first search, run on the thread the first game will
// search on (the engine program's: prepareFirstSearch).
using SearchPreparation = std::function<void()>;

// What the first "isready" loads on its loading thread: the engine program's loadPlayingData. It
// throws EngineUnusable when the engine cannot play.
using DataLoading = std::function<void()>;

// Whether the GUI's next command, come while the first "isready" loads, is "quit" (it must not
// wait): the command loop's look at its input.
using QuitWatch = std::function<bool()>;

// What runs just before "readyok" is written (the command loop stops watching for a "quit" to act
// on ahead of its turn: a GUI that has read "readyok" sends its next lines in their turn).
using BeforeReadyok = std::function<void()>;

class Engine {
 public:
  // Each new game's player comes from the maker: the engine program's is makePlayer. A maker
  // whose players search has the first "isready" run the preparation on the first game's thread
  // (so that the first search of the process does not build its tables on its clock); one whose
  // players never search leaves it. The clock is the one a "go" request's reading time is taken
  // on (GoRequest::readAt): each search is told the time of its move spent from that reading to
  // its start. The loading is what the first "isready" loads.
  explicit Engine(PlayerMaker makePlayer, bool playersSearch = true, RequestClock clock = zuk::misc::steadyMilliseconds,
                  SearchPreparation prepareSearch = prepareFirstSearch, DataLoading loadData = loadPlayingData);
  // Ends a running game; its search, if any, is stopped and answers first.
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The option values, read from the option file when the first line comes and announced by
  // "usi".
  OptionValues& options() { return options_; }
  // Handles a whole "setoption" line.
  void setOption(const std::string& line);
  // "isready": what the engine has to tell before "readyok", then "readyok". The first loads the
  // learned evaluation, builds the move-rating model and the searcher of "go mate", and starts
  // the thread of the first game with the preparation on it (unless a game runs already); a home that cannot be inspected, missing or damaged learned data and a
  // failed model throw EngineUnusable (with the reason) and "readyok" is not sent. Once one has
  // answered, the engine is ready: later ones answer at once, whatever runs.
  //
  // The loading runs on a thread of its own while this one waits for it or for the GUI's "quit"
  // (the watch, when given): a "quit" sent during the loading returns at once, without
  // "readyok", and leaves the loading behind (the process may end under it; the engine's
  // destruction waits for it). A later "isready" waits for the same loading. `beforeReadyok`, when
  // given, runs just before "readyok" is written.
  void isReady(const QuitWatch& quitSent = {}, const BeforeReadyok& beforeReadyok = {});

  // The game of a "position" command; the running game learns of it at the next "go".
  void setPosition(const UsiGameRecord& record);
  // A "position" that could not be read, and why: "go" repeats the reason and answers with a
  // resignation, "go mate" repeats the reason and answers "checkmate nomate".
  void refusePosition(const std::string& reason);
  void go(const GoRequest& request);
  // "go mate" on the last position, within the limit (milliseconds, or UnlimitedMateTime). It
  // runs on a thread of its own. As for a "go", the searches still running (a game's, one that
  // holds its answer too, and a "go mate") are stopped and answer first.
  void goMate(std::int64_t limitMilliseconds);
  // Ends the searches in progress, if any: they answer at once.
  void stop();
  // Ends the searches that hold their answer ("go infinite", "go ponder", "go mate infinite"), as
  // "stop" would; timed ones run on. A file of commands sends its "stop" only where it is written,
  // so a command of the file that waits for the last answer ends such a search first.
  void stopHeldSearches();
  // The opponent played the move the engine pondered on: the held answer may go.
  void ponderhit();
  // "usinewgame": what follows is another game.
  void newGame();
  // "gameover": the running game ends; its record gets its ending.
  void gameover(GameResult result);
  // "quit" and the end of the input: the running game ends. A search still running is stopped and
  // answers; a timed one's move stands in the record, as after "stop".
  void quit();
  // Waits until the last "go" and "go mate" have been answered (commands read from a file wait
  // for them).
  void waitForAnswer();
  // Waits for the answers that come without the GUI's word: those of a timed "go" and of a "go
  // mate" with a limit. A search that holds its answer ("go infinite", "go ponder" before its
  // "ponderhit", "go mate infinite") is left to "quit".
  void finishSearches();

 private:
  bool gameRuns() const;
  // Hands the reply to the running game when the record continues it.
  bool passOnToRunningGame(const UsiGameRecord& next, const GoRequest& request);
  void startGame(const UsiGameRecord& record, const GoRequest& request);
  // Stops the running game's search, if any, lets it answer, and joins its thread. `answerPlayed`:
  // the answer the stop hurries counts as played, as after "stop" (the engine ends); otherwise the
  // game is over and it is not (a "gameover", a new game).
  void endGame(bool answerPlayed = false);
  // Answers a search handed to a thread that ended without taking it.
  void answerForAGoneThread();
  // Writes the answer the engine owes itself, once the GUI lets it go.
  void releaseLoopAnswer();
  // Stops the running "go mate", if any, and waits for its answer.
  void endMateSearch();
  // The searcher of "go mate", built and prepared at its first use.
  zuk::checkmate::Dfpn& mateSearcher();

  // The thread of the next game, started ahead.
  void startNextThread();

  // What the first "isready" loads, on a thread of its own; taken over once it is done.
  struct Loading;
  void startLoading();
  // Waits for the loading, or for a "quit" the watch sees first (false).
  bool waitLoaded(const QuitWatch& quitSent);

  const PlayerMaker makePlayer_;
  const bool playersSearch_;
  const RequestClock clock_;
  const SearchPreparation prepareSearch_;
  const DataLoading loadData_;
  // Set once an "isready" has answered "readyok".
  bool ready_ = false;
  OptionValues options_;
  std::optional<UsiGameRecord> position_;
  bool positionRefused_ = false;
  std::string refusal_;
  // Set once at start when the library's home directory cannot be inspected; "isready" fails
  // with it.
  std::string homeProblem_;
  // A home variable the library passed over; told at the first "isready".
  std::string homeNotice_;
  // "bestmove resign" owed by the engine itself (a refused position, a game that could not be
  // started) for a "go" that holds its answer.
  bool loopAnswerHeld_ = false;

  OpeningBookSource books_;
  CsaGameLog csaLog_;
  SearchControl control_;
  MoveQueue queue_;
  // The thread uses the context: the thread goes first.
  std::unique_ptr<GameContext> context_;
  std::unique_ptr<SearchThread> thread_;
  // Started ahead for the next game (the first by "isready", each next one as a game starts).
  std::unique_ptr<SearchThread> nextThread_;
  // The searcher of every "go mate", built at the first "isready" (or the first "go mate").
  std::unique_ptr<zuk::checkmate::Dfpn> mateSearcher_;
  std::unique_ptr<MateSearchThread> mateSearch_;
  bool mateSearchUnlimited_ = false;
  std::unique_ptr<Loading> loading_;
};

}  // namespace front_end

#endif

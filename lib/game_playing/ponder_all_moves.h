#ifndef ZUK_GAME_PLAYING_PONDER_ALL_MOVES_H
#define ZUK_GAME_PLAYING_PONDER_ALL_MOVES_H

#include "core/basic_type.h"
#include "game_playing/ponder_result_table.h"
#include "game_playing/search_thread_stack.h"
#include "state/hash_key.h"

#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace zuk::game_playing {

class GameState;
class SearchPlayer;
struct MoveWithComment;

// The work that the speculative player does on the opponent's time.
class SpeculativeModel {
 public:
  virtual ~SpeculativeModel();

  virtual void setEnabled(int enabled);
  // Starts thinking on the game after the engine's own move (the opponent to move), with copies
  // of the game and of the player's searcher.
  virtual void startSpeculative(std::shared_ptr<GameState> game, const SearchPlayer& searcher) = 0;
  // The opponent's real move: the reply search of exactly that move goes on, the rest stops.
  virtual void opponentMoved(Move move) = 0;
  // Asks the run to stop, without waiting for it.
  virtual void stopAll() = 0;
  // The key of the position the latest run was started on.
  virtual hash::HashKey searchedKey() const = 0;
  // The run's reply to the opponent's real move, waited for within the limits (milliseconds);
  // MOVE_INVALID when there is none. Whatever the run does, the wait ends `giveUpMs` from now.
  virtual MoveWithComment waitResult(Move lastMove, std::int64_t standardMs, std::int64_t maxMs, SearchPlayer& searcher,
                                     int byoyomi, std::int64_t giveUpMs = NO_GIVING_UP) = 0;
  // Stops the run and joins its thread.
  virtual void clear() = 0;

  static constexpr std::int64_t NO_GIVING_UP = std::numeric_limits<std::int64_t>::max();
};

// Thinks on the opponent's time with one background thread per run: the thread predicts the
// opponent's moves one after another and searches the engine's reply to each (the run record,
// SearchAllMoves), and keeps the replies in the result table.
//
// The model owns the run record through current_, its only owner; the run's thread works on it
// through a plain pointer, so the record is dropped only after the thread has been joined. Locks
// are taken in one order: the model mutex, then the run's mutex, then the table's spin lock. The
// run's thread never takes the model mutex.
class SpeculativeAllMoves : public SpeculativeModel {
 public:
  using ResultTable = SpeculativeResultTable;
  class SearchAllMoves;

  // The stack of the run's thread: the size the game's search thread gets.
  static constexpr std::size_t THREAD_STACK_SIZE = SEARCH_THREAD_STACK_BYTES;

  // The body of the run's thread: runs its record, which outlives the thread.
  struct Runner {
    SearchAllMoves* record;
    void operator()() const;
  };

  // The observer, for tests, sees every store into the status word of every run.
  explicit SpeculativeAllMoves(std::function<void(std::int32_t)> statusObserver = {});
  // Stops and joins the run before anything is released.
  ~SpeculativeAllMoves() override;
  SpeculativeAllMoves(const SpeculativeAllMoves&) = delete;
  SpeculativeAllMoves& operator=(const SpeculativeAllMoves&) = delete;

  // Above 0 enables, else disables starts.
  void setEnabled(int enabled) override;
  // Remembers the key of the game's position, empties the table, sets up a new run and starts
  // its thread. A model that still holds a thread is cleared first, so that the old record
  // outlives its thread. A failure writes "startSpeculative " and its text (no end of line) and
  // leaves no run; the new key stays.
  void startSpeculative(std::shared_ptr<GameState> game, const SearchPlayer& searcher) override;
  void opponentMoved(Move move) override;
  void stopAll() override;
  hash::HashKey searchedKey() const override { return searched_key_; }
  // Nothing without a thread; else asks an unfinished run to stop, joins the thread out of the
  // model mutex and drops the thread and the record. The table keeps its replies.
  void clear() override;
  // clear() for a player on the clock: the run is asked to stop and waited for at most `within`;
  // a run not finished by then is set aside, unable to store any more replies, and joined once it
  // has finished (at a later clear or start, at the latest when the model goes). Whether the run
  // had finished.
  bool clearWithin(std::chrono::milliseconds within);
  // Runs set aside and not yet joined.
  std::size_t setAsideRuns() const { return set_aside_.size(); }

  // The periods of one pass of the wait for a reply: before and after more than 10 counted stop
  // requests.
  struct WaitPeriods {
    std::chrono::milliseconds normal{1000};
    std::chrono::milliseconds slow{2000};
  };

  // Records the seconds of the next run's reply searches (the standard time, rounded up) and
  // whether the game has byoyomi, then waits for the run's reply to the opponent's real move.
  // A run searching exactly that move gets the limits, counted from now, until the deadline (the
  // maximum from now, to the millisecond; no pass of the wait sleeps past it), and is asked to
  // stop then; any other run is asked to stop at once. The wait ends with the
  // reply stored in the table (in USI mode its "info" line, unless a counted stop request came
  // before), with the end of the run (no reply), with an interruption (taken as a passed
  // deadline), or after 60 counted stop requests that the run ignored ("error stop now failed for
  // 60 times", no reply), or at `giveUpMs` from now, when a run asked to stop has not yet
  // ("the run is slow to stop", no reply; before that point no pass sleeps past it). On a reply
  // that is a move, the run's thread is joined and the searcher takes over the run's
  // transposition table.
  MoveWithComment waitResult(Move lastMove, std::int64_t standardMs, std::int64_t maxMs, SearchPlayer& searcher,
                             int byoyomi, std::int64_t giveUpMs = NO_GIVING_UP) override;
  // Ends a wait under way, or the next one, as if its deadline had passed; callable from any
  // thread, it never waits for the run. The latch stays until clearInterruption. Whether a wait
  // was under way.
  bool interruptWait();
  void clearInterruption() { wait_interrupted_.store(false); }
  void setWaitPeriods(WaitPeriods periods) { wait_periods_ = periods; }

  int seconds() const { return seconds_; }
  bool hasByoyomi() const { return has_byoyomi_; }
  bool enabled() const { return enabled_; }

  const ResultTable& results() const { return *results_; }
  // The record of the latest run (empty when there is none) and whether a thread is held.
  const std::shared_ptr<SearchAllMoves>& current() const { return current_; }
  bool hasThread() const { return thread_ != nullptr; }

 private:
  void start(const GameState& game, const SearchPlayer& searcher);
  // The wait loop of waitResult, from the first lookup on.
  using WaitClock = std::chrono::steady_clock;
  using Deadline = WaitClock::time_point;
  MoveWithComment waitLoop(SearchAllMoves& run, Move lastMove, Deadline deadline, Deadline giveUp, bool stopRequested,
                           SearchPlayer& searcher);
  // Joins the runs set aside that have finished; all of them when `all`.
  void joinSetAside(bool all);
  MoveWithComment takeReply(SearchAllMoves& run, Move lastMove, const MoveWithComment& reply, int stopCount,
                            SearchPlayer& searcher);
  void joinThread();
  // Sleeps one pass on the run's condition unless the run has finished, the reply is stored or
  // (before any stop request) the wait was interrupted, each tested with the run mutex held.
  void sleepOnePass(SearchAllMoves& run, Move lastMove, bool stopRequested, std::chrono::milliseconds period);

  // A run set aside by clearWithin, its thread still running.
  struct SetAside {
    std::unique_ptr<boost::thread> thread;
    std::shared_ptr<SearchAllMoves> record;
  };

  std::shared_ptr<SearchAllMoves> current_;
  std::unique_ptr<boost::thread> thread_;
  std::vector<SetAside> set_aside_;
  std::unique_ptr<ResultTable> results_;
  mutable boost::mutex mutex_;
  int seconds_ = -1;
  bool has_byoyomi_ = false;
  bool enabled_ = true;
  hash::HashKey searched_key_;
  std::function<void(std::int32_t)> status_observer_;
  WaitPeriods wait_periods_;
  std::atomic<bool> wait_interrupted_{false};
  // The run a wait sleeps on, for interruptWait to wake; guarded by waiting_mutex_.
  boost::mutex waiting_mutex_;
  SearchAllMoves* waiting_run_ = nullptr;
};

}  // namespace zuk::game_playing

#endif

#ifndef ZUK_GAME_PLAYING_PONDER_ALL_MOVES_H
#define ZUK_GAME_PLAYING_PONDER_ALL_MOVES_H

#include "core/basic_type.h"
#include "game_playing/ponder_result_table.h"
#include "game_playing/run_thread.h"
#include "game_playing/search_thread_stack.h"
#include "game_playing/time_control.h"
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
  // The limits a wait for the reply to lastMove uses, given the limits of a wait on the run's
  // search of that very move: {0, 0} when no run searches it (the give-up point is worked out from
  // these).
  virtual TimeLimits waitLimits(Move lastMove, TimeLimits limits) const = 0;
  // The run's reply to the opponent's real move, waited for within the limits (milliseconds);
  // MOVE_INVALID when there is none. Whatever the run does, the wait ends `giveUpMs` from now.
  virtual MoveWithComment waitResult(Move lastMove, std::int64_t standardMs, std::int64_t maxMs, SearchPlayer& searcher,
                                     int byoyomi, std::int64_t giveUpMs = NO_GIVING_UP) = 0;
  // Stops the run and joins its thread.
  virtual void clear() = 0;
  // Asks every run, set aside ones included, to stop, without waiting for any.
  virtual void stopAllRuns() = 0;

  static constexpr std::int64_t NO_GIVING_UP = std::numeric_limits<std::int64_t>::max();
};

// Thinks on the opponent's time with one background thread per run (a kept thread of the
// process, RunThread): the thread predicts the
// opponent's moves one after another and searches the engine's reply to each (the run record,
// SearchAllMoves), and keeps the replies in the result table.
//
// The model holds the run record through current_, and the run's thread shares it, so that the
// run never outlives what it touches; the model drops its share only after the thread has been
// joined. Locks
// are taken in one order: the model mutex, then the run's mutex (the table takes none). The
// run's thread never takes the model mutex.
//
// Nothing that the player does on the move's clock waits for a run to end or for its tables to
// go: a run that has not ended when the player is done with it is set aside (it
// stores and prints nothing more) and joined once its thread has handed itself back (a join that
// then takes no wait); a record whose thread was joined is dropped on the background deletion thread, so that its tables are torn down there. At most
// MAX_SET_ASIDE_RUNS runs are set aside at once: while that many still end, no new run starts.
// Times are read from a clock handed in (milliseconds), so that tests decide when the wait gives
// up; the passes of a wait sleep on the run's condition for what that clock says is left.
class SpeculativeAllMoves : public SpeculativeModel {
 public:
  using ResultTable = SpeculativeResultTable;
  class SearchAllMoves;

  // The body of the run's thread: runs its record, which it shares, so that whatever the run
  // touches lives as long as the run, whoever lets it go first.
  struct Runner {
    std::shared_ptr<SearchAllMoves> record;
    void operator()() const;
  };

  // Milliseconds of a steady clock.
  using Clock = std::function<std::int64_t()>;
  // For tests: called on a run's thread with the predicted move between the end of each reply
  // search and the store of its reply, where a test holds the run as a busy machine's scheduler
  // would.
  using ReplyHook = std::function<void(Move predicted)>;
  // Runs set aside and still ending, at most.
  static constexpr std::size_t MAX_SET_ASIDE_RUNS = 2;

  // The observer, for tests, sees every store into the status word of every run. Without a
  // clock, the steady clock.
  explicit SpeculativeAllMoves(std::function<void(std::int32_t)> statusObserver = {}, Clock clock = {});
  // Stops and joins the runs, set aside ones included, before anything is released.
  ~SpeculativeAllMoves() override;
  SpeculativeAllMoves(const SpeculativeAllMoves&) = delete;
  SpeculativeAllMoves& operator=(const SpeculativeAllMoves&) = delete;

  // Above 0 enables, else disables starts.
  void setEnabled(int enabled) override;
  // Remembers the key of the game's position, empties the table, sets up a new run and starts
  // its thread. A run still held is let go first without a wait (clearWithin(0)), and the set-aside
  // runs that have ended are joined. With MAX_SET_ASIDE_RUNS still ending, no run starts ("no
  // thinking on the opponent's time: N runs set aside still end") and no key is kept. A failure
  // writes "startSpeculative " and its text (no end of line) and leaves no run; the new key stays.
  void startSpeculative(std::shared_ptr<GameState> game, const SearchPlayer& searcher) override;
  void opponentMoved(Move move) override;
  void stopAll() override;
  hash::HashKey searchedKey() const override { return searched_key_; }
  TimeLimits waitLimits(Move lastMove, TimeLimits limits) const override;
  // Nothing without a thread; else asks an unfinished run to stop, joins the thread out of the
  // model mutex and drops the thread and the record. The table keeps its replies. Not for a
  // player on the clock (clearWithin).
  void clear() override;
  void stopAllRuns() override;
  // clear() for a player on the clock: the run is asked to stop and waited for at most `within`
  // (nothing after an interruption of the wait); a run not finished by then, or (without a time
  // to wait) finished but whose thread has not yet handed itself back, is set aside, unable to
  // store or print anything more, and joined once its thread is back (at a later clearWithin or
  // start, at the latest when the model goes). A joined record goes to the background deletion
  // thread. The set-aside runs whose threads are back are joined first. Whether the run was
  // joined.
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
  // stop then; any other run has nothing to give but a reply it stored earlier, which is the
  // answer: else it is asked to stop and not waited for (takeWithoutWaiting). The wait ends with the
  // reply stored in the table (in USI mode its "info" line, the run silenced first, so that the
  // last scored line before the answer begins with it), with the end of the run (no reply), with
  // an interruption (taken as a passed deadline, and the give-up point brought to at most
  // PONDER_STOP_GRACE_MS later), or after 60 counted stop requests that the run ignored ("error
  // stop now failed for 60 times", no reply), or at `giveUpMs` from now, when a run asked to stop
  // has not yet ("the run is slow to stop", no reply; before that point no pass sleeps past it).
  // With a reply the run is asked to stop and the reply is answered at once: the run ends on its
  // own time (and is set aside by the next clear when it has not ended by then).
  MoveWithComment waitResult(Move lastMove, std::int64_t standardMs, std::int64_t maxMs, SearchPlayer& searcher,
                             int byoyomi, std::int64_t giveUpMs = NO_GIVING_UP) override;
  // Ends a wait under way, or the next one, as if its deadline had passed; callable from any
  // thread, it never waits for the run. The latch stays until clearInterruption. Whether a wait
  // was under way.
  bool interruptWait();
  void clearInterruption() { wait_interrupted_.store(false); }
  void setWaitPeriods(WaitPeriods periods) { wait_periods_ = periods; }
  // For tests: the hook of every run started from now on; set on the player's thread.
  void setBeforeReplyStored(ReplyHook hook) { before_reply_stored_ = std::move(hook); }

  int seconds() const { return seconds_; }
  bool hasByoyomi() const { return has_byoyomi_; }
  bool enabled() const { return enabled_; }

  const ResultTable& results() const { return *results_; }
  // The record of the latest run (empty when there is none) and whether a thread is held.
  const std::shared_ptr<SearchAllMoves>& current() const { return current_; }
  bool hasThread() const { return thread_ != nullptr; }

 private:
  void start(const GameState& game, const SearchPlayer& searcher);
  // Milliseconds on the handed clock; a point in time of NEVER is none.
  static constexpr std::int64_t NEVER = std::numeric_limits<std::int64_t>::max();
  std::int64_t now() const { return clock_(); }
  // The wait loop of waitResult on a run searching lastMove, from the first lookup on.
  MoveWithComment waitLoop(SearchAllMoves& run, Move lastMove, std::int64_t deadline, std::int64_t giveUp);
  // Joins the runs set aside that have finished; all of them when `all` (their records dropped
  // here then, else on the background deletion thread).
  void joinSetAside(bool all);
  MoveWithComment takeReply(SearchAllMoves& run, Move lastMove, MoveWithComment reply);
  // The answer from a run not searching lastMove: the reply it stored earlier, else (the run
  // silenced and asked to stop) the last line it showed for lastMove, if any.
  MoveWithComment takeWithoutWaiting(SearchAllMoves& run, Move lastMove);
  // The reply the given-up run stored after the wait's last lookup, else the last line it showed
  // for the reply to lastMove (none: MOVE_INVALID), written as the reply's "info" line in USI
  // mode.
  MoveWithComment takeLastLine(SearchAllMoves& run, Move lastMove);
  // Waits on the run's condition until it has finished or the clock reaches `until`; whether it
  // has finished.
  bool waitFinished(SearchAllMoves& run, std::int64_t until);
  // The give-up point, brought forward to the stop grace once the wait was interrupted.
  std::int64_t giveUpAfterInterruption(std::int64_t giveUp);
  void joinThread();
  // Drops a record whose thread has been joined, on the background deletion thread.
  static void dispose(std::shared_ptr<SearchAllMoves> record);
  // Sleeps one pass on the run's condition unless the run has finished, the reply is stored or
  // (before any stop request) the wait was interrupted, each tested with the run mutex held.
  void sleepOnePass(SearchAllMoves& run, Move lastMove, bool stopRequested, std::int64_t periodMs);

  // A run set aside by clearWithin, its thread still running.
  struct SetAside {
    std::unique_ptr<RunThread> thread;
    std::shared_ptr<SearchAllMoves> record;
  };

  std::shared_ptr<SearchAllMoves> current_;
  std::unique_ptr<RunThread> thread_;
  std::vector<SetAside> set_aside_;
  std::unique_ptr<ResultTable> results_;
  mutable boost::mutex mutex_;
  int seconds_ = -1;
  bool has_byoyomi_ = false;
  bool enabled_ = true;
  hash::HashKey searched_key_;
  std::function<void(std::int32_t)> status_observer_;
  ReplyHook before_reply_stored_;
  WaitPeriods wait_periods_;
  std::atomic<bool> wait_interrupted_{false};
  // The give-up point that an interruption of the wait under way set; NEVER before one.
  std::int64_t interrupted_give_up_ = NEVER;
  Clock clock_;
  // The run a wait sleeps on, for interruptWait to wake; guarded by waiting_mutex_.
  boost::mutex waiting_mutex_;
  SearchAllMoves* waiting_run_ = nullptr;
};

}  // namespace zuk::game_playing

#endif

#ifndef ZUK_GAME_PLAYING_PONDER_SEARCH_ALL_MOVES_H
#define ZUK_GAME_PLAYING_PONDER_SEARCH_ALL_MOVES_H

#include "game/computer_player.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_generator.h"
#include "game_playing/ponder_status.h"
#include "game_playing/time_control.h"

#include <boost/thread/condition_variable.hpp>
#include <boost/thread/mutex.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace zuk::game_playing {

// The record of one speculative run, from the engine's own move until the opponent's reply has
// been dealt with: the run's own copies of the game and of the searcher (so that it shares
// neither with the player), its generator, the move whose reply is being searched, the status
// word, the seconds of one reply search and the stop flag.
//
// The run's thread (run, searchPrediction) and the player's thread (stopNow, opponentMoved, the
// retiming operations) meet here. What the player's thread reads (the move under search, the
// status word, the stop flag, the result table) are words it loads without a lock, so that it
// never waits for a run thread switched out. The run mutex guards only the stores that move the
// status into a phase, the detaching from the table and the waits on the condition, and is never
// held across anything slow (a reply is copied before it is taken). FINISHED is stored and every
// stored reply notified with the mutex held, so that a waiter that tested the status and the
// table under the mutex sleeps through neither.
//
// A reply search that has ended stores its reply before the run lets go of its move: the move
// under search is cleared, and the line watched dropped, only after the store. A run's thread
// may be switched out for long between the two on a busy machine; the opponent's move that comes
// meanwhile finds either the run still on that move, and is waited for as its search, or the move
// cleared (an acquire load that sees the release store made after the table's), and then finds
// the reply in the table. Cleared first, the reply would be in neither place, and the move would
// be searched again on its own clock.
class SpeculativeAllMoves::SearchAllMoves {
 public:
  explicit SearchAllMoves(ResultTable* results);
  ~SearchAllMoves();
  SearchAllMoves(const SearchAllMoves&) = delete;
  SearchAllMoves& operator=(const SearchAllMoves&) = delete;

  // Clones the game and the searcher (silent, verbosity 1, next-iteration coefficient 1.0 with
  // byoyomi and 2.0 without) and makes the generator. With byoyomi a reply search gets half as much time
  // again, at most 30 seconds more. A failure empties the searcher, writes "setUp " and its text
  // and passes the exception on.
  void setUp(const GameState& game, const SearchPlayer& searcher, int seconds, bool byoyomi);

  // The body of the run's thread: predicts, searches the reply and stores it, until the generator
  // has no move, the stop flag is up or the run is detached from the table; FINISHED on every way
  // out.
  void run();
  // A reply as searchPrediction found it, and whether it went into the table (not when detached).
  struct Prediction {
    MoveWithComment reply;
    bool stored = false;
  };
  // The reply to one predicted move of the game copy, searched for the run's seconds (120 when
  // not set) and five times as much at most, and stored in the table while the move is still the
  // one under search; the move is taken back afterwards. A failed search raises the stop flag and
  // answers (and stores) MOVE_INVALID.
  Prediction searchPrediction(Move move);

  // Raises the stop flag and, once the run has begun and while it has not finished, writes
  // "stopNow " and the status and asks the running search to stop ("stop search failed" when
  // none ran). Never waits for the run's thread to begin: a run not begun stops at its first step.
  void stopNow();
  // The opponent's real move: the reply search of exactly this move runs on as the engine's real
  // search (coefficient 4.0, verbosity 2, its searcher's "info" lines back on); else stopNow. No
  // further prediction either way.
  void opponentMoved(Move move);
  // The run's searches print no "info" line from now on (a run set aside, or whose reply was
  // taken); the process-wide silence is left alone.
  void silence();
  // From now on the run stores no reply in the result table (a run set aside while it ends).
  void detachResults();
  // Retimes the latest search of the searcher and reads its start; nothing and 0 before the run's
  // thread has begun and once it has finished (never waits for the thread).
  void setTimeLimits(TimeLimits limits);
  std::int64_t searchStartTime();
  Move currentMove() const;
  // The last best line (of depth 1 or more) that the search of the reply to lastMove has shown, as
  // a reply: its move, line, score (from BLACK's side), depth (root_limit), nodes and seconds;
  // MOVE_INVALID when the run does not search that reply or has shown no such line yet, and once
  // the search has ended (its reply is in the table then). A wait that gives up on a run slow to
  // stop answers with it unless the table holds the reply by then, and shows it before the answer.
  MoveWithComment lastLineOfReply(Move lastMove) const;

  std::int32_t status() const { return status_.load(); }
  bool stopRequested() const { return stop_flag_.load(); }
  int seconds() const { return seconds_; }
  const std::shared_ptr<GameState>& game() const { return game_state_; }
  const std::shared_ptr<SearchPlayer>& searcher() const { return searcher_; }
  Generator* generator() const { return generator_.get(); }
  boost::mutex& mutex() { return mutex_; }
  boost::condition_variable& condition() { return condition_; }
  // For tests: sees every store into the status word; set before the run's thread starts.
  void setStatusObserver(RunStatusWord::Observer observer) { status_.setObserver(std::move(observer)); }
  // For tests: runs between the end of each reply search and the store of its reply, the move
  // still the one under search; set before the run's thread starts.
  void setBeforeReplyStored(ReplyHook hook) { before_reply_stored_ = std::move(hook); }

 private:
  void runLoop();
  void finish();
  // Stores the reply in the result table, unless the run was detached from it, and wakes the
  // waiters; the table, or null when detached.
  ResultTable* storeReply(Move predicted, const MoveWithComment& reply);
  void setCurrentMove(Move move);
  MoveWithComment searchReply();

  // From now on the lines shown are those of the reply to this move (none: no reply search runs).
  void watchReplyLines(Move reply);
  // Watches the lines of the run's reply searches.
  class LastLine;
  std::shared_ptr<LastLine> last_line_;
  std::shared_ptr<GameState> game_state_;
  std::shared_ptr<SearchPlayer> searcher_;
  std::unique_ptr<Generator> generator_;
  ResultTable* results_;
  // The pairs this run has stored, for its line on the error stream (the run's thread only: the
  // table may be emptied for the next run once this one is set aside).
  std::vector<ResultTable::ShownPair> stored_pairs_;
  std::atomic<Move> current_move_{MOVE_INVALID};
  RunStatusWord status_;
  int seconds_ = -1;
  mutable boost::mutex mutex_;
  boost::condition_variable condition_;
  std::atomic<bool> stop_flag_{false};
  ReplyHook before_reply_stored_;
};

}  // namespace zuk::game_playing

#endif

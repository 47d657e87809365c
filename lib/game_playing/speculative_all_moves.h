#ifndef ZUK_GAME_PLAYING_SPECULATIVE_ALL_MOVES_H
#define ZUK_GAME_PLAYING_SPECULATIVE_ALL_MOVES_H

#include "core/basic_type.h"
#include "game_playing/search_thread_stack.h"
#include "game_playing/speculative_result_table.h"
#include "state/hash_key.h"

#include <boost/thread/mutex.hpp>
#include <boost/thread/thread.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace zuk::game_playing {

class GameState;
class SearchPlayer;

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
  // Stops the run and joins its thread.
  virtual void clear() = 0;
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

  // The body of the run's thread: runs the record that the model holds when the thread begins.
  struct Runner {
    SpeculativeAllMoves* parent;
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

  // The seconds of one reply search and the byoyomi flag for the next start.
  void setPredictionTime(int seconds, bool hasByoyomi);
  int seconds() const { return seconds_; }
  bool hasByoyomi() const { return has_byoyomi_; }
  bool enabled() const { return enabled_; }

  const ResultTable& results() const { return *results_; }
  // The record of the latest run (empty when there is none) and whether a thread is held.
  const std::shared_ptr<SearchAllMoves>& current() const { return current_; }
  bool hasThread() const { return thread_ != nullptr; }

 private:
  void start(const GameState& game, const SearchPlayer& searcher);

  std::shared_ptr<SearchAllMoves> current_;
  std::unique_ptr<boost::thread> thread_;
  std::unique_ptr<ResultTable> results_;
  mutable boost::mutex mutex_;
  int seconds_ = -1;
  bool has_byoyomi_ = false;
  bool enabled_ = true;
  hash::HashKey searched_key_;
  std::function<void(std::int32_t)> status_observer_;
};

}  // namespace zuk::game_playing

#endif

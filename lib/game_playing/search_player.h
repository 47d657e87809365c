#ifndef ZUK_GAME_PLAYING_SEARCH_PLAYER_H
#define ZUK_GAME_PLAYING_SEARCH_PLAYER_H

#include "core/basic_type.h"
#include "game/computer_player.h"
#include "game_playing/time_control.h"
#include "move_generation/move_list.h"
#include "search/table_preparation.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace zuk::checkmate {
class DualDfpn;
}

namespace zuk::search {
class CountRecorder;
class SearchMonitor;
class SearchTimer;
struct SearchTimerCommon;
class SimpleHashTable;
}  // namespace zuk::search

namespace zuk::state {
class NumEffectState;
}

namespace zuk::game_playing {

class SearchResourceStore;

// A setting that another thread may change while a search reads it (the speculative search
// lowers the coefficient, the front end changes the verbosity): an atomic word that copies by
// value, so that the settings stay one plain record.
template <class T>
class SharedSetting {
 public:
  SharedSetting(T value = T()) : value_(value) {}
  SharedSetting(const SharedSetting& other) : value_(other.get()) {}
  SharedSetting& operator=(const SharedSetting& other) {
    value_.store(other.get());
    return *this;
  }
  SharedSetting& operator=(T value) {
    value_.store(value);
    return *this;
  }
  T get() const { return value_.load(); }
  operator T() const { return get(); }
  // For a reader that must load the word at a moment of its own (under a lock of its own).
  const std::atomic<T>& word() const { return value_; }

 private:
  std::atomic<T> value_;
};

// The settings of a search player. Limits count 100 per nominal ply.
struct SearchConfig {
  // Iterative deepening stops at this limit.
  int depthLimit = 1200;
  // Node budget of iterative deepening; all ones for none.
  std::uint32_t nodeLimit = 800000;
  // Records of the transposition table (all ones: no fixed capacity), and the limit below which
  // the table only looks records up.
  std::uint32_t tableCapacity = 10000;
  int tableMinimumRecordLimit = 0;
  // The limit of the first iteration and the rise from one iteration to the next.
  int initialLimit = 600;
  int deepeningStep = 200;
  // 0 silent; non-zero the time-control lines; above 2 the set-up lines too.
  SharedSetting<int> verbosity = 0;
  // How many times the last iteration's time must still fit before another iteration starts.
  SharedSetting<double> nextIterationCoefficient = 4.0;
  // The draw value of a repeated position is this many pawns for the side to move.
  int drawValueFactor = -1;
  // Whether the lines of earlier searches of the game go into the table before a search.
  bool storePVBeforeSearch = true;
  // Node limit of the searcher's timer; all ones for none.
  std::uint64_t hardNodeLimit = ~std::uint64_t{0};
  // Root moves within this many hundredths of a pawn of the best are reported as lines too.
  int multiPVWidth = 0;
  // Milliseconds kept back from the clock for the clock tests, the set-up and the way to the game
  // server (never more than half the allowance, time_control.h).
  int timeMarginMilliseconds = 0;
  // The longest recent wait of the searches for a processor, in milliseconds
  // (search::recentStallMilliseconds), which the margin covers too; none: not read.
  std::int64_t (*stallReading)() = nullptr;
  // Observers added to the timer of every search.
  std::vector<std::shared_ptr<search::SearchMonitor>> monitors;
  // While set, the searches' own USI monitors print nothing (a run on the opponent's time).
  SharedSetting<bool> silent = false;
};

// The player that answers a move request by an alpha-beta search.
//
// It owns what outlives one search: the transposition table (cleared and primed from the game
// before each search), the checkmate searcher (emptied for each set-up, since it learns the
// game's history), the node counters, the last searcher (kept after its search, so that other
// threads still reach its limits), and the results of the last eight searches (whose lines the
// next set-up stores in the table). Tables and checkmate searchers come from a store
// (SearchResourceStore, the process's unless another is handed in) and go back to it, so that
// they are made once per process: a checkmate searcher goes back with each move played (it is
// emptied on the background thread while the opponent thinks) and the set-up takes an empty one;
// both go back when the player goes or gives them back. What it leaves to a concrete player is
// the searcher itself: the four operations of its searcher seam below build one on the game and
// run its iterative deepening.
//
// One thread searches with a player at a time. Other threads may stop the search and read or
// change its time (stopSearchNow, setTimeLimits, searchStartTime, setNextIterationCoefficient):
// these reach the running searcher's shared limit record through a pointer that a mutex guards,
// so a searcher being replaced is never touched, and store into its atomic words, so that they
// never wait for the searching thread; the searching flag and the stop request are atomic.
//
// A stop request latches: it ends the running search, or the next one when none runs, until its
// owner clears it (clearStopRequest, at each new move request). A move request answers a legal
// move whenever one exists, also when the search was stopped or timed out before it found one.
class SearchPlayer : public ComputerPlayer {
 public:
  using CheckmateSearcher = checkmate::DualDfpn;

  // Default settings, nothing built yet.
  SearchPlayer();
  // The settings (the monitors shared), the speculative-search flag and copies of the saved
  // results; no table, checkmate searcher or searcher, no stop request, no root moves skipped.
  SearchPlayer(const SearchPlayer& other);
  SearchPlayer& operator=(const SearchPlayer&) = delete;
  // No search of the player may run. The table and the checkmate searcher go back to the store.
  ~SearchPlayer() override;

  // Both give the checkmate searcher back (it knows the game's history); the next set-up takes
  // an empty one.
  void pushMove(Move move) override;
  void popMove() override;
  // Sets up the table as a search would; every move is reasonable.
  bool isReasonableMove(const GameState& game, Move move, int threshold) override;
  // A declarable win at once; otherwise search() with the clock's limits. Limits that leave less
  // than the shortest search while time remains (the least allowance of a search, or in sudden
  // death a second, left after what is spent) give the shortest search instead: a quarter of what
  // is left, at most SHORT_SEARCH_MILLISECONDS. No search below that, or when the searcher is not
  // ready (without its evaluation, said on the error stream). When the search found no move, the
  // first of these that is legal and not a skipped root move: the first move of the last line the
  // searcher reported, the move of its quiescence step, the move the search two plies back expected
  // to play now (when the opponent played the reply it expected), the best move by a one-ply look
  // (a mate at once that the quick mate test sees, else the largest static-exchange gain, the first
  // generated among equals). MOVE_INVALID only without such a move. A fallback other than the last
  // line reported is shown as a line of its own (in USI mode, unless the player is silent), so that
  // the last scored line before the answer begins with it. A byoyomi longer than the remaining main
  // time lowers the next-iteration coefficient to 1.0 for good.
  MoveWithComment selectBestMove(const GameState& game, const MoveClock& clock) override;
  // Latches the stop request; true when it reached a running search, came while a move request
  // or a search call was under way (the latch is read before the search runs), or was already
  // latched. Otherwise writes "SearchPlayer not searching " and the date on the error stream.
  bool stopSearchNow() override;

  // One search of the game's position within the limits: the table set-up, whose time is taken
  // off the limits, a new searcher, then its iterative deepening unless a stop is requested (a
  // stop latched before the call skips the set-up too: nothing is built or cleared for a search
  // that will not run). The result (MOVE_INVALID when nothing was found, always with the root
  // key) is saved when the search ran. Exceptions of the searcher pass; a searcher that cannot be allocated gives the
  // MOVE_INVALID result after a "panic." line. Until its first line the search may run on past its
  // maximum up to firstLineEnd (time_control.h's firstLineMilliseconds; 0: not past the maximum),
  // less the set-up too.
  virtual MoveWithComment search(const GameState& game, TimeLimits limits, std::int64_t firstLineEnd = 0);

  // The table set-up before a search: the table cleared (or taken from the store), the game's
  // repeated positions and, when the setting asks, the saved lines stored in it, and an empty
  // checkmate searcher from the store (the last one given back) that knows the game. A stop requested within a move request once the table is there ends it early,
  // without the checkmate searcher (the search will not run). A failed allocation is tried once more after the background deletion queue
  // is drained; a second failure throws std::bad_alloc. Answers the milliseconds it took.
  std::int64_t setUpTable(const GameState& game, int signedPawnValue);
  // The time limits of the game's next move (changes nothing).
  TimeLimits assignTime(const GameState& game, const MoveClock& clock) const;

  const SearchConfig& config() const { return config_; }
  void setDepthLimit(int depthLimit, int initialLimit, int deepeningStep);
  void setNodeLimit(std::uint32_t nodeLimit);
  // Gives the table back, so that the next set-up takes one with these limits.
  void setTableLimit(std::uint32_t capacity, int minimumRecordLimit);
  void setVerbose(int verbosity);
  // Also into the running searcher, from its next line on; from any thread. Silencing returns once
  // any line of the searcher that read it as heard is written (it passes through the lines' lock:
  // call it holding no lock a writer of lines may wait for, the output's included).
  void setSilent(bool silent);
  // Also into the running searcher, from its next iteration test on.
  void setNextIterationCoefficient(double coefficient);
  void setDrawValueFactor(int factor) { config_.drawValueFactor = factor; }
  void setStorePVBeforeSearch(bool store) { config_.storePVBeforeSearch = store; }
  void setHardNodeLimit(std::uint64_t limit) { config_.hardNodeLimit = limit; }
  void setMultiPVWidth(int width) { config_.multiPVWidth = width; }
  void setTimeMargin(int milliseconds) { config_.timeMarginMilliseconds = milliseconds; }
  void setStallReading(std::int64_t (*reading)()) { config_.stallReading = reading; }

  // The table and the checkmate searcher go back to the store now (the last searcher goes), for
  // the next player or set-up that takes them; the table goes only to a player whose table has
  // the same limits. No search of the player may run. The engine's first "isready" hands what its
  // preparing search made to the first game this way, and a game's end to the next game.
  void giveBackSearchResources() override;
  // The store the player takes its table and checkmate searcher from (copies share it).
  void setResourceStore(std::shared_ptr<SearchResourceStore> store);
  const std::shared_ptr<SearchResourceStore>& resourceStore() const { return store_; }
  void addMonitor(std::shared_ptr<search::SearchMonitor> monitor);

  // The running (or last) searcher's limits; nothing when there is none.
  void setTimeLimits(TimeLimits limits);
  // The start of the running (or last) search on the search clock; 0 before the first search.
  std::int64_t searchStartTime() const;
  // Saved at the number of moves played modulo 8.
  void saveSearchResult(const GameState& game, const MoveWithComment& result);
  // Root moves that searches leave out; the list must outlive every search started while it is
  // set. Null for none.
  void setExcludedRootMoves(const move_generation::MoveVector* moves) { rootMovesToSkip_ = moves; }
  const move_generation::MoveVector* excludedRootMoves() const { return rootMovesToSkip_; }

  bool stopRequested() const { return stopRequested_.load(); }
  void clearStopRequest() override { stopRequested_.store(false); }
  bool searchInProgress() const { return searchInProgress_.load(); }

  // Null until a set-up takes one, after setTableLimit and giveBackSearchResources, and still after
  // a move request that a stop latched before its search answered without a set-up.
  search::SimpleHashTable* table() const { return table_.get(); }
  CheckmateSearcher* checkmateSearcher() const { return checkmateSearcher_.get(); }
  search::CountRecorder& countRecorder() const { return *countRecorder_; }
  const search::SearchResultRing& savedResults() const { return savedResults_; }

 protected:
  // One run of a searcher's iterative deepening: what the player hands over, and what the
  // searcher leaves for the player's move choice when it found no move.
  struct SearchRun {
    TimeLimits limits;
    // Until the searcher's first line: how long it may run on past the maximum (the maximum or
    // more).
    std::int64_t firstLineEnd = 0;
    int depthLimit = 0;
    int initialLimit = 0;
    // The deepening step, at most 100 for a standard time below 10 seconds.
    int deepeningStep = 0;
    std::uint32_t nodeLimit = 0;
    // Set by the searcher: the first move of the last best line it reported, and the move of
    // its quiescence step at the root; MOVE_INVALID for none.
    Move lastReportedMove = MOVE_INVALID;
    Move quiescenceMove = MOVE_INVALID;
  };

  // The searcher seam, the part of a search that belongs to a concrete player's searcher and
  // evaluation.
  //
  // The value of a pawn on the evaluation's scale, positive with BLACK to move and negative with
  // WHITE to move; the table set-up derives the draw value from it.
  virtual int signedPawnValue(const state::NumEffectState& position) const = 0;
  // Whether a searcher can be built (its evaluation is loaded); newSearcher throws when not.
  virtual bool searcherReady() const { return true; }
  // The searcher's name in the allocation failure line.
  virtual const char* searcherName() const = 0;
  // A searcher on the game's current position over this player's table, checkmate searcher and
  // node counters, given the root moves to skip, the multi-PV width and the game's history.
  // Throws std::runtime_error "evaluation function not initialized" when its evaluation is not
  // loaded, std::bad_alloc when memory runs out.
  virtual std::unique_ptr<search::SearchTimer> newSearcher(const GameState& game) = 0;
  // The searcher's iterative deepening: returns the chosen move (MOVE_INVALID for none) and fills
  // the result's value, line and statistics, and the run's fallback moves. The player has put the
  // coefficient, the hard node limit and the monitors into the searcher's timer.
  virtual Move runSearcher(search::SearchTimer& searcher, SearchRun& run, MoveWithComment& result) = 0;

  // The allocations of the set-up, and what frees memory before their second try. The two take
  // from the store, which makes new ones only when it keeps none that fits.
  virtual std::unique_ptr<search::SimpleHashTable> newTable();
  virtual std::shared_ptr<CheckmateSearcher> newCheckmateSearcher();
  virtual void releaseWaitingObjects();

  // The searcher of the latest search (the searching thread's own view).
  search::SearchTimer* runningSearcher() const { return runningSearcher_.get(); }

 private:
  // Destroys the last searcher and makes the new one reachable; false after a failed allocation.
  bool replaceSearcher(const GameState& game);
  void primeTable(const GameState& game, int signedPawnValue);
  // Runs the searcher into the result unless a stop is requested; whether it ran.
  bool runUnlessStopped(SearchRun& run, MoveWithComment& result);
  Move fallbackMove(const GameState& game) const;
  // A fallback answer gets a line of its own (the loss, when the search proved the position
  // lost), so that the last line a GUI reads is the answer's.
  void showFallbackAnswer(const MoveWithComment& answer, Player turn) const;
  // The move the search two plies back expected to play now, when the opponent played the reply
  // it expected; MOVE_INVALID otherwise.
  Move expectedMove(const GameState& game) const;

  SearchConfig config_;
  std::shared_ptr<SearchResourceStore> store_;
  std::unique_ptr<search::SimpleHashTable> table_;
  std::shared_ptr<CheckmateSearcher> checkmateSearcher_;
  std::unique_ptr<search::CountRecorder> countRecorder_;
  std::atomic<bool> searchInProgress_{false};
  // Calls of selectBestMove and search under way, set-up included.
  std::atomic<int> moveRequestsInProgress_{0};
  std::atomic<bool> stopRequested_{false};
  const move_generation::MoveVector* rootMovesToSkip_ = nullptr;
  // The running searcher's limit record, for other threads; it also guards the table while its
  // owner replaces it, against a change of verbosity from another thread. The settings other
  // threads change (verbosity, silence, next-iteration coefficient) are stored under it together
  // with their copies in the table and the running searcher, and copied into a new table or
  // searcher under it.
  mutable std::mutex runningMutex_;
  std::shared_ptr<search::SearchTimerCommon> runningTimer_;
  std::unique_ptr<search::SearchTimer> runningSearcher_;
  // The fallback moves of the latest search.
  Move lastReportedMove_ = MOVE_INVALID;
  Move quiescenceMove_ = MOVE_INVALID;
  search::SearchResultRing savedResults_;
};

// A copy of the player through its clone(), as a search player; std::logic_error when the copy is
// none.
std::unique_ptr<SearchPlayer> cloneSearchPlayer(const SearchPlayer& player);

}  // namespace zuk::game_playing

#endif

// The table set-up of the search player: what the searcher shares with the player is prepared
// for the game's current position before every search.

#include "checkmate/dual_dfpn.h"
#include "core/table_full.h"
#include "game/game_state.h"
#include "game/time_keeper.h"
#include "game_playing/search_player.h"
#include "misc/non_block_delete.h"
#include "search/search_timer.h"
#include "search/simple_hash_table.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

#include <iostream>
#include <memory>
#include <mutex>
#include <new>

namespace zuk::game_playing {
namespace {

constexpr int BLACK_WIN_VALUE = 250000000;
constexpr int WHITE_WIN_VALUE = -250000000;

// What keepForNextSetUp keeps for the next set-up. Never destroyed: the pools behind the table may
// be gone when the process ends.
struct KeptForNextSetUp {
  std::mutex mutex;
  std::unique_ptr<search::SimpleHashTable> table;
  std::shared_ptr<checkmate::DualDfpn> checkmateSearcher;
};

KeptForNextSetUp& kept() {
  static auto* const kept = new KeptForNextSetUp;
  return *kept;
}

// Objects waiting in the background deletion queue may hold much memory: a failed allocation
// releases them in this thread and tries once more.
template <class Make, class Release>
auto allocateWithRetry(const char* what, Make make, Release release) {
  try {
    return make();
  } catch (const std::bad_alloc&) {
    release();
    std::cerr << "\a" << what << " allocation failed, try agaian" << std::endl;
    return make();
  }
}

}  // namespace

std::unique_ptr<search::SimpleHashTable> SearchPlayer::newTable() {
  {
    KeptForNextSetUp& ready = kept();
    std::lock_guard<std::mutex> guard(ready.mutex);
    if (ready.table && ready.table->capacity() == config_.tableCapacity &&
        ready.table->minimumRecordLimit() == config_.tableMinimumRecordLimit) {
      ready.table->setVerbose(config_.verbosity);
      return std::move(ready.table);
    }
  }
  return std::make_unique<search::SimpleHashTable>(config_.tableCapacity, config_.tableMinimumRecordLimit,
                                                   config_.verbosity);
}

std::shared_ptr<SearchPlayer::CheckmateSearcher> SearchPlayer::newCheckmateSearcher() {
  {
    KeptForNextSetUp& ready = kept();
    std::lock_guard<std::mutex> guard(ready.mutex);
    if (ready.checkmateSearcher) return std::move(ready.checkmateSearcher);
  }
  return std::make_shared<CheckmateSearcher>(-1, -1);
}

void SearchPlayer::releaseWaitingObjects() { misc::NonBlockDelete::deleteAll(); }

void SearchPlayer::keepForNextSetUp() {
  // The searcher and the checkmate searcher of the last search go first: the new checkmate
  // searcher takes the memory they leave, which the searches to come then reuse.
  std::unique_ptr<search::SimpleHashTable> table;
  {
    std::lock_guard<std::mutex> guard(runningMutex_);
    runningTimer_.reset();
    table = std::move(table_);
  }
  runningSearcher_.reset();
  checkmateSearcher_.reset();
  if (table) table->clear();
  auto checkmateSearcher = std::make_shared<CheckmateSearcher>(-1, -1);
  KeptForNextSetUp& ready = kept();
  std::lock_guard<std::mutex> guard(ready.mutex);
  if (table) ready.table = std::move(table);
  ready.checkmateSearcher = std::move(checkmateSearcher);
}

std::int64_t SearchPlayer::setUpTable(const GameState& game, int signedPawnValue) {
  const std::int64_t start = search::searchClockNow();
  if (table_ && table_->verboseLevel() > 2) {
    std::cerr << "setUpTable " << currentCTime() << std::flush;
  }
  checkmateSearcher_.reset();
  const auto release = [this] { releaseWaitingObjects(); };
  if (table_) {
    table_->clear();
  } else {
    std::unique_ptr<search::SimpleHashTable> table = allocateWithRetry(
        "table", [this] { return newTable(); }, release);
    std::lock_guard<std::mutex> guard(runningMutex_);
    table_ = std::move(table);
  }
  // A stop that came while the table was being built (a run on the opponent's time let go) ends
  // the set-up here: the search will not run, and the rest would only hold the processor.
  if (stopRequested_.load() && moveRequestsInProgress_.load() > 0) return search::searchClockNow() - start;
  table_->setVerbose(config_.verbosity);
  primeTable(game, signedPawnValue);
  checkmateSearcher_ = allocateWithRetry(
      "checkmate", [this] { return newCheckmateSearcher(); }, release);
  const state::NumEffectState& position = game.state();
  checkmateSearcher_->markGameHistory(game.counter(), game.moveStack(), position, position.turn());
  const std::int64_t spent = search::searchClockNow() - start;
  if (table_->verboseLevel() > 2) {
    std::cerr << "setup done in " << static_cast<double>(spent) / 1000.0 << " sec.  " << currentCTime() << std::flush;
  }
  return spent;
}

void SearchPlayer::primeTable(const GameState& game, int signedPawnValue) {
  // What the game already says is a help, not a need: a table too small to hold it is left as
  // far as it got, and the search meets the full table itself.
  try {
    search::recordRepetitionValues(game, *table_, BLACK_WIN_VALUE, signedPawnValue * config_.drawValueFactor,
                                   WHITE_WIN_VALUE);
    if (config_.storePVBeforeSearch) search::setPV(savedResults_, game, *table_);
  } catch (const container::TableFull&) {}
}

}  // namespace zuk::game_playing

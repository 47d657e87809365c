// The table set-up of the search player: what the searcher shares with the player is prepared
// for the game's current position before every search.

#include "checkmate/dual_dfpn.h"
#include "core/table_full.h"
#include "game/game_state.h"
#include "game/time_keeper.h"
#include "game_playing/search_player.h"
#include "game_playing/search_resources.h"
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
  return store_->takeTable(config_.tableCapacity, config_.tableMinimumRecordLimit, config_.verbosity);
}

std::shared_ptr<SearchPlayer::CheckmateSearcher> SearchPlayer::newCheckmateSearcher() {
  return store_->takeCheckmateSearcher();
}

void SearchPlayer::releaseWaitingObjects() { misc::NonBlockDelete::deleteAll(); }

void SearchPlayer::setResourceStore(std::shared_ptr<SearchResourceStore> store) { store_ = std::move(store); }

void SearchPlayer::giveBackSearchResources() {
  std::unique_ptr<search::SimpleHashTable> table;
  {
    std::lock_guard<std::mutex> guard(runningMutex_);
    runningTimer_.reset();
    table = std::move(table_);
  }
  // The searcher points at both: it goes first.
  runningSearcher_.reset();
  store_->giveBack(std::move(checkmateSearcher_));
  store_->giveBack(std::move(table));
}

std::int64_t SearchPlayer::setUpTable(const GameState& game, int signedPawnValue) {
  const std::int64_t start = search::searchClockNow();
  if (table_ && table_->verboseLevel() > 2) {
    std::cerr << "setUpTable " << currentCTime() << std::flush;
  }
  // The last search's checkmate searcher (when no move came since) knows what that search found:
  // it goes back to be emptied, and the set-up takes an empty one.
  store_->giveBack(std::move(checkmateSearcher_));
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
  {
    // Under the lock setVerbose takes: a verbosity that another thread sets meanwhile is never
    // overwritten by the older one read here.
    std::lock_guard<std::mutex> guard(runningMutex_);
    table_->setVerbose(config_.verbosity);
  }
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

#ifndef ZUK_TESTS_GAME_PLAYING_FAKE_SEARCH_PLAYER_H
#define ZUK_TESTS_GAME_PLAYING_FAKE_SEARCH_PLAYER_H

#include "checkmate/dual_dfpn.h"
#include "game_playing/search_player.h"
#include "search/search_timer.h"
#include "search/simple_hash_table.h"
#include "state/num_effect_state.h"

#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace zuk::test {

// A search player whose searcher is a bare timer and whose search step is whatever the test
// hands in, so that everything the player does around a search can be watched: the runs it hands
// over, the timers of the searchers it made, and the allocations of its set-up, which fail on
// demand. The pawn is worth 100.
class FakeSearchPlayer : public game_playing::SearchPlayer {
 public:
  using SearchRun = game_playing::SearchPlayer::SearchRun;
  using Step = std::function<Move(search::SearchTimer&, SearchRun&, game_playing::MoveWithComment&)>;

  explicit FakeSearchPlayer(Step searchStep = {}) : step(std::move(searchStep)) {}

  std::unique_ptr<game_playing::ComputerPlayer> clone() const override {
    return std::make_unique<FakeSearchPlayer>(*this);
  }

  // The step of every later search; none answers MOVE_INVALID.
  Step step;
  // The runs handed to the step, and the timer of every searcher made.
  std::vector<SearchRun> runs;
  std::vector<std::shared_ptr<search::SearchTimerCommon>> timers;
  std::vector<std::weak_ptr<CheckmateSearcher>> checkmateSearchers;
  // How many of the next allocations fail.
  int failingSearchers = 0;
  int failingTables = 0;
  int failingCheckmateSearchers = 0;
  // The set-up's allocations in order: T table, C checkmate searcher (lower case when it
  // failed), and R for a release of waiting objects.
  std::string allocations;

  using game_playing::SearchPlayer::runningSearcher;

 protected:
  int signedPawnValue(const state::NumEffectState& position) const override {
    return position.turn() == BLACK ? 100 : -100;
  }
  const char* searcherName() const override { return "FakeSearcher"; }
  std::unique_ptr<search::SearchTimer> newSearcher(const game_playing::GameState&) override {
    if (failingSearchers > 0) {
      --failingSearchers;
      throw std::bad_alloc();
    }
    auto searcher = std::make_unique<search::SearchTimer>();
    timers.push_back(searcher->common);
    return searcher;
  }
  Move runSearcher(search::SearchTimer& searcher, SearchRun& run, game_playing::MoveWithComment& result) override {
    runs.push_back(run);
    return step ? step(searcher, run, result) : MOVE_INVALID;
  }
  std::unique_ptr<search::SimpleHashTable> newTable() override {
    if (failingTables > 0) {
      --failingTables;
      allocations += 't';
      throw std::bad_alloc();
    }
    allocations += 'T';
    return SearchPlayer::newTable();
  }
  std::shared_ptr<CheckmateSearcher> newCheckmateSearcher() override {
    if (failingCheckmateSearchers > 0) {
      --failingCheckmateSearchers;
      allocations += 'c';
      throw std::bad_alloc();
    }
    allocations += 'C';
    auto searcher = SearchPlayer::newCheckmateSearcher();
    checkmateSearchers.push_back(searcher);
    return searcher;
  }
  void releaseWaitingObjects() override {
    allocations += 'R';
    SearchPlayer::releaseWaitingObjects();
  }
};

}  // namespace zuk::test

#endif

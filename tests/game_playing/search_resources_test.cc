#include "game_playing/search_resources.h"

#include "checkmate/dual_dfpn.h"
#include "game/game_fixture.h"
#include "game_playing/fake_search_player.h"
#include "game_playing/ponder_fixture.h"
#include "misc/non_block_delete.h"
#include "search/simple_hash_table.h"
#include "state/hash_key.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;

// Every player here takes from a store of its own, so that what the counts show is theirs.
class SearchResourcesTest : public ::testing::Test {
 protected:
  std::unique_ptr<FakeSearchPlayer> newPlayer() {
    auto player = std::make_unique<FakeSearchPlayer>();
    player->setResourceStore(store);
    player->setTableLimit(5000, 0);
    return player;
  }

  std::shared_ptr<SearchResourceStore> store = std::make_shared<SearchResourceStore>();
  GameState game{test::stateFromSfen("startpos")};
};

// The first search makes a table and a checkmate searcher; the searches of later moves, and a new
// game's player once the last one gave back what it had, make none.
TEST_F(SearchResourcesTest, OnlyTheFirstSearchMakesATableAndACheckmateSearcher) {
  auto player = newPlayer();
  player->search(game, {});
  EXPECT_EQ(store->tablesMade(), 1);
  EXPECT_EQ(store->checkmateSearchersMade(), 1);
  for (const char* move : {"7g7f", "3c3d", "2g2f"}) {
    const Move played = test::usiMove(game, move);
    game.pushMove(played);
    player->pushMove(played);
    player->search(game, {});
  }
  // Two searches of one position: the second takes an empty searcher too.
  player->search(game, {});
  EXPECT_EQ(store->tablesMade(), 1);
  EXPECT_EQ(store->checkmateSearchersMade(), 1);

  player->giveBackSearchResources();
  EXPECT_EQ(player->table(), nullptr);
  EXPECT_EQ(player->checkmateSearcher(), nullptr);
  auto nextGame = newPlayer();
  nextGame->search(GameState(test::stateFromSfen("startpos")), {});
  EXPECT_EQ(store->tablesMade(), 1);
  EXPECT_EQ(store->checkmateSearchersMade(), 1);

  // A player that goes gives back what it had.
  nextGame.reset();
  EXPECT_EQ(store->tablesKept(), 1u);
  EXPECT_EQ(store->checkmateSearchersKept(), 1u);
}

// A table kept goes only to a player whose table has the same limits, and comes back empty.
TEST_F(SearchResourcesTest, AKeptTableComesBackEmptyToTheSameLimitsOnly) {
  const hash::HashKey stray = hash::HashKey::fromState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"));
  auto player = newPlayer();
  player->setUpTable(game, 100);
  const search::SimpleHashTable* first = player->table();
  ASSERT_NE(player->table()->allocate(stray, 1000), nullptr);
  player->giveBackSearchResources();

  auto other = newPlayer();
  other->setTableLimit(7000, 0);
  other->setUpTable(game, 100);
  EXPECT_NE(other->table(), first);
  EXPECT_EQ(store->tablesMade(), 2);

  auto same = newPlayer();
  same->setVerbose(2);
  same->setUpTable(game, 100);
  EXPECT_EQ(same->table(), first);
  EXPECT_EQ(same->table()->find(stray), nullptr);
  EXPECT_EQ(same->table()->verboseLevel(), 2);
  EXPECT_EQ(store->tablesMade(), 2);
}

// Whatever is given back, the store keeps a few of each, and a searcher still shared stays with
// its other owner.
TEST_F(SearchResourcesTest, TheStoreKeepsAFewOfEachAndNothingShared) {
  std::vector<std::shared_ptr<checkmate::DualDfpn>> searchers;
  for (std::size_t i = 0; i < SearchResourceStore::KEPT_AT_MOST + 2; ++i)
    searchers.push_back(store->takeCheckmateSearcher());
  const std::shared_ptr<checkmate::DualDfpn> shared = searchers.front();
  for (std::shared_ptr<checkmate::DualDfpn>& searcher : searchers) store->giveBack(std::move(searcher));
  EXPECT_EQ(store->checkmateSearchersKept(), SearchResourceStore::KEPT_AT_MOST);
  EXPECT_EQ(shared.use_count(), 1);

  store->stockCheckmateSearchers(SearchResourceStore::KEPT_AT_MOST + 3);
  EXPECT_EQ(store->checkmateSearchersKept(), SearchResourceStore::KEPT_AT_MOST);
  store->cleanAll();
  for (std::size_t i = 0; i < SearchResourceStore::KEPT_AT_MOST; ++i) searchers[i] = store->takeCheckmateSearcher();
  EXPECT_EQ(store->checkmateSearchersMade(), static_cast<int>(SearchResourceStore::KEPT_AT_MOST + 2));

  // Tables stocked ahead serve players of their limits only.
  store->stockTables(5000, 0, 2);
  store->stockTables(5000, 0, 2);
  EXPECT_EQ(store->tablesMade(), 2);
  auto player = newPlayer();
  player->setUpTable(game, 100);
  auto run = newPlayer();
  run->setUpTable(game, 100);
  EXPECT_EQ(store->tablesMade(), 2);
  run->setTableLimit(6000, 0);
  run->setUpTable(game, 100);
  EXPECT_EQ(store->tablesMade(), 3);
}

// Where the store empties what comes back: the thread of each emptying, and a gate that holds
// every emptying off the giving thread until the test opens it. What the hook touches is shared
// with the store's hook: an emptying let go at the test's end may still be leaving the gate.
class EmptyingWatch {
 public:
  std::function<void()> hook() {
    return [shared = shared_] {
      {
        std::lock_guard<std::mutex> guard(shared->mutex);
        shared->threads.push_back(std::this_thread::get_id());
      }
      shared->entered.open();
      if (std::this_thread::get_id() != shared->holdOffThread) shared->release.waitOpen();
    };
  }
  std::vector<std::thread::id> threads() {
    std::lock_guard<std::mutex> guard(shared_->mutex);
    return shared_->threads;
  }
  bool waitEntered() { return shared_->entered.waitOpen(); }
  void release() { shared_->release.open(); }

 private:
  struct Shared {
    std::thread::id holdOffThread = std::this_thread::get_id();
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    test::Gate entered;
    test::Gate release;
  };
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
};

// Giving back returns while the emptying is still held: the emptying runs on the background
// thread, never in the giver's call (a step copied out of a temporary ran it there).
TEST(SearchResourceCleaningTest, TheGiverReturnsAtOnceAndTheBackgroundEmpties) {
  EmptyingWatch watch;
  const auto store = std::make_shared<SearchResourceStore>(watch.hook());
  store->giveBack(std::make_unique<search::SimpleHashTable>(5000, 0, 0));
  ASSERT_TRUE(watch.waitEntered());
  const std::vector<std::thread::id> threads = watch.threads();
  watch.release();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_NE(threads.front(), std::this_thread::get_id());
}

// Holds the background thread while it lives: a step queued behind it waits.
class BackgroundHold {
 public:
  BackgroundHold() {
    struct Blocker {
      std::shared_ptr<test::Gate> gate;
      ~Blocker() {
        if (gate) gate->waitOpen();
      }
    };
    auto blocker = std::make_shared<Blocker>();
    blocker->gate = gate_;
    misc::NonBlockDelete::resetInBackground(std::move(blocker));
  }
  ~BackgroundHold() { gate_->open(); }
  BackgroundHold(const BackgroundHold&) = delete;
  BackgroundHold& operator=(const BackgroundHold&) = delete;

 private:
  std::shared_ptr<test::Gate> gate_ = std::make_shared<test::Gate>();
};

// A table taken before the background thread came to empty it is emptied by the taker, in the
// taker's thread: it comes back without the records of its last user.
TEST(SearchResourceCleaningTest, TheTakerEmptiesWhatTheBackgroundHasNotYet) {
  EmptyingWatch watch;
  watch.release();
  const auto store = std::make_shared<SearchResourceStore>(watch.hook());
  const hash::HashKey stray = hash::HashKey::fromState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"));
  auto table = std::make_unique<search::SimpleHashTable>(5000, 0, 0);
  ASSERT_NE(table->allocate(stray, 1000), nullptr);
  const search::SimpleHashTable* given = table.get();
  std::unique_ptr<search::SimpleHashTable> taken;
  {
    const BackgroundHold hold;
    store->giveBack(std::move(table));
    taken = store->takeTable(5000, 0, 0);
  }
  ASSERT_EQ(taken.get(), given);
  EXPECT_EQ(taken->find(stray), nullptr);
  EXPECT_EQ(watch.threads(), std::vector<std::thread::id>{std::this_thread::get_id()});
  EXPECT_EQ(store->tablesMade(), 0);
}

}  // namespace
}  // namespace zuk::game_playing

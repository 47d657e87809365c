#include "game_playing/search_player.h"

#include "game/game_fixture.h"
#include "game_playing/fake_search_player.h"
#include "game_playing/search_resources.h"
#include "checkmate/dfpn_record.h"
#include "search/simple_hash_record.h"
#include "state/hash_key.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <new>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;

class SearchPlayerSetUpTest : public ::testing::Test {
 protected:
  void play(const char* moves) {
    for (const std::string& move : test::words(moves)) game.pushMove(test::usiMove(game, move));
  }
  const search::SimpleHashRecord* recordOf(const FakeSearchPlayer& searched, const hash::HashKey& key) {
    return searched.table()->find(key);
  }

  GameState game{test::stateFromSfen("startpos")};
  FakeSearchPlayer player;
};

TEST_F(SearchPlayerSetUpTest, FirstSetUpBuildsTheTableWithTheSettings) {
  player.setTableLimit(5000, 300);
  player.setVerbose(3);
  {
    test::StderrCapture capture;
    player.setUpTable(game, 100);
    // No table existed when the set-up began: only its closing line.
    EXPECT_EQ(capture.text().find("setUpTable "), std::string::npos) << capture.text();
    EXPECT_EQ(capture.text().rfind("setup done in ", 0), 0u) << capture.text();
  }
  ASSERT_NE(player.table(), nullptr);
  EXPECT_EQ(player.table()->capacity(), 5000u);
  EXPECT_EQ(player.table()->minimumRecordLimit(), 300);
  EXPECT_EQ(player.table()->verboseLevel(), 3);
  EXPECT_NE(player.checkmateSearcher(), nullptr);
  EXPECT_EQ(player.allocations, "TC");

  test::StderrCapture capture;
  player.setUpTable(game, 100);
  EXPECT_EQ(capture.text().rfind("setUpTable ", 0), 0u) << capture.text();
  EXPECT_NE(capture.text().find("setup done in "), std::string::npos) << capture.text();
  // The table is kept, the checkmate searcher made anew.
  EXPECT_EQ(player.allocations, "TCC");
}

TEST_F(SearchPlayerSetUpTest, TableIsEmptiedAndRebuiltAfterNewLimits) {
  player.setVerbose(1);
  player.setUpTable(game, 100);
  const hash::HashKey stray = hash::HashKey::fromState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"));
  ASSERT_NE(player.table()->allocate(stray, 1000), nullptr);
  player.setUpTable(game, 100);
  EXPECT_EQ(recordOf(player, stray), nullptr);
  EXPECT_EQ(player.allocations, "TCC");

  // A verbosity set while a table exists reaches it at once.
  player.setVerbose(2);
  EXPECT_EQ(player.table()->verboseLevel(), 2);
  player.setTableLimit(777, 0);
  EXPECT_EQ(player.table(), nullptr);
  player.setUpTable(game, 100);
  EXPECT_EQ(player.table()->capacity(), 777u);
  EXPECT_EQ(player.allocations, "TCCTC");
}

// The checkmate searcher of a set-up knows the game's history: it goes back to the store with the
// next move played or taken back, and each set-up takes an empty one (the one given back, once
// emptied, when the store keeps no other), while the table stays with the player.
TEST_F(SearchPlayerSetUpTest, CheckmateSearcherGoesBackWithEachMove) {
  player.setResourceStore(std::make_shared<SearchResourceStore>());
  player.setUpTable(game, 100);
  ASSERT_EQ(player.checkmateSearchers.size(), 1u);
  const hash::HashKey start = hash::HashKey::fromState(game.state());
  checkmate::DfpnRecord record;
  player.checkmateSearcher()->tableFor(BLACK).store(start, record);
  ASSERT_NE(player.checkmateSearcher()->tableFor(BLACK).size(), 0u);
  player.setUpTable(game, 100);
  EXPECT_EQ(player.checkmateSearchers[1].lock().get(), player.checkmateSearcher());
  EXPECT_EQ(player.checkmateSearcher()->tableFor(BLACK).size(), 0u) << "the searcher taken is empty";

  player.pushMove(test::usiMove(game, "7g7f"));
  EXPECT_EQ(player.checkmateSearcher(), nullptr);
  EXPECT_NE(player.table(), nullptr);
  player.setUpTable(game, 100);
  player.popMove();
  EXPECT_EQ(player.checkmateSearcher(), nullptr);
  EXPECT_NE(player.table(), nullptr);
  EXPECT_EQ(player.resourceStore()->checkmateSearchersMade(), 1);
}

TEST_F(SearchPlayerSetUpTest, DrawValueIsAPawnAgainstTheSideToMove) {
  const hash::HashKey start = hash::HashKey::fromState(game.state());
  struct Case {
    const char* moves;
    int drawFactor;
    int expected;
  } cases[] = {
      // BLACK to move: the start position seen again is a pawn worse for BLACK.
      {"5i5h 5a5b", -1, -100},
      {"5i5h 5a5b 5h5i", -1, 100},
      {"5i5h 5a5b", 2, 200},
      // Seen twice already: twice the draw value.
      {"5i5h 5a5b 5h5i 5b5a 5i5h 5a5b", -1, -200},
  };
  for (const Case& c : cases) {
    GameState played(test::stateFromSfen("startpos"));
    for (const std::string& move : test::words(c.moves)) played.pushMove(test::usiMove(played, move));
    FakeSearchPlayer fresh;
    fresh.setDrawValueFactor(c.drawFactor);
    fresh.setUpTable(played, played.state().turn() == BLACK ? 100 : -100);
    const search::SimpleHashRecord* record = fresh.table()->find(start);
    ASSERT_NE(record, nullptr) << c.moves;
    EXPECT_EQ(record->lower_bound, c.expected) << c.moves;
    EXPECT_EQ(record->upper_bound, c.expected) << c.moves;
  }
}

TEST_F(SearchPlayerSetUpTest, SavedLinesGoIntoTheTableWhenAsked) {
  // A search from the start position expected 3c3d after 7g7f; the game went that way.
  MoveWithComment saved(test::usiMove(game, "7g7f"));
  saved.root_key = hash::HashKey::fromState(game.state());
  const hash::HashKey after76 = saved.root_key.newHashWithMove(saved.move);
  play("7g7f");
  saved.moves = {test::usiMove(game, "3c3d")};
  play("3c3d");
  for (bool store : {true, false}) {
    FakeSearchPlayer fresh;
    GameState start(test::stateFromSfen("startpos"));
    fresh.saveSearchResult(start, saved);
    fresh.setStorePVBeforeSearch(store);
    fresh.setUpTable(game, 100);
    const search::SimpleHashRecord* record = fresh.table()->find(after76);
    const bool stored = record != nullptr && record->best_move.move == saved.moves[0];
    EXPECT_EQ(stored, store);
  }
}

TEST_F(SearchPlayerSetUpTest, TooSmallATableIsPrimedAsFarAsItGoes) {
  play("7g7f 3c3d 2g2f 4c4d");
  player.setTableLimit(2, 0);
  EXPECT_NO_THROW(player.setUpTable(game, 100));
  EXPECT_NE(player.checkmateSearcher(), nullptr);
}

TEST_F(SearchPlayerSetUpTest, FailedAllocationsAreTriedOnceMore) {
  struct Case {
    const char* name;
    int failingTables;
    int failingCheckmateSearchers;
    const char* allocations;
    const char* message;
  } cases[] = {
      {"table", 1, 0, "tRTC", "\atable allocation failed, try agaian\n"},
      {"checkmate searcher", 0, 1, "TcRC", "\acheckmate allocation failed, try agaian\n"},
  };
  for (const Case& c : cases) {
    FakeSearchPlayer fresh;
    fresh.failingTables = c.failingTables;
    fresh.failingCheckmateSearchers = c.failingCheckmateSearchers;
    test::StderrCapture capture;
    fresh.setUpTable(game, 100);
    EXPECT_EQ(fresh.allocations, c.allocations) << c.name;
    EXPECT_EQ(capture.text(), c.message) << c.name;
    EXPECT_NE(fresh.table(), nullptr) << c.name;
    EXPECT_NE(fresh.checkmateSearcher(), nullptr) << c.name;
  }
}

TEST_F(SearchPlayerSetUpTest, SecondFailureLeavesNothingHalfBuilt) {
  test::StderrCapture quiet;
  player.failingTables = 2;
  EXPECT_THROW(player.setUpTable(game, 100), std::bad_alloc);
  EXPECT_EQ(player.table(), nullptr);
  EXPECT_EQ(player.checkmateSearcher(), nullptr);

  player.failingCheckmateSearchers = 2;
  EXPECT_THROW(player.setUpTable(game, 100), std::bad_alloc);
  EXPECT_NE(player.table(), nullptr);
  EXPECT_EQ(player.checkmateSearcher(), nullptr);
  EXPECT_EQ(player.allocations, "tRtTcRc");

  // And the next set-up works.
  player.setUpTable(game, 100);
  EXPECT_NE(player.checkmateSearcher(), nullptr);
}

// What a player keeps where no clock runs goes to the next set-up that would build it: its table,
// emptied, to the first player whose table has the same limits, whatever it searches; a player of
// other limits builds its own. The keeping player is left without either, and without a searcher.
TEST_F(SearchPlayerSetUpTest, KeptTableGoesToTheNextPlayerOfItsLimits) {
  player.setTableLimit(5000, 300);
  player.search(game, {});
  const search::SimpleHashTable* kept = player.table();
  const hash::HashKey stray = hash::HashKey::fromState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"));
  ASSERT_NE(player.table()->allocate(stray, 1000), nullptr);
  player.giveBackSearchResources();
  EXPECT_EQ(player.table(), nullptr);
  EXPECT_EQ(player.checkmateSearcher(), nullptr);
  EXPECT_EQ(player.runningSearcher(), nullptr);

  FakeSearchPlayer other;
  other.setTableLimit(5000, 0);
  other.setUpTable(game, 100);
  EXPECT_NE(other.table(), kept);
  EXPECT_NE(other.checkmateSearcher(), nullptr);

  FakeSearchPlayer same;
  same.setTableLimit(5000, 300);
  same.setVerbose(2);
  same.setUpTable(game, 100);
  EXPECT_EQ(same.table(), kept);
  EXPECT_EQ(same.table()->verboseLevel(), 2);
  EXPECT_EQ(recordOf(same, stray), nullptr);
  EXPECT_EQ(same.allocations, "TC");

  // Kept once: the next player of those limits builds its own.
  FakeSearchPlayer next;
  next.setTableLimit(5000, 300);
  next.setUpTable(game, 100);
  EXPECT_NE(next.table(), kept);
}

TEST_F(SearchPlayerSetUpTest, ReasonableMoveSetsUpTheTable) {
  EXPECT_TRUE(player.isReasonableMove(game, test::usiMove(game, "7g7f"), 0));
  EXPECT_NE(player.table(), nullptr);
  EXPECT_NE(player.checkmateSearcher(), nullptr);
  EXPECT_TRUE(player.runs.empty());
}

}  // namespace
}  // namespace zuk::game_playing

/*
 * Tests how the generator predicts the opponent's moves through a fake searcher, in a position
 * where WHITE has exactly two legal king moves. Each search runs with the generator's own list of
 * earlier predictions as the excluded root moves, a verbosity of 0 and the status
 * GENERATOR_SEARCHING. After each search the searcher and the status are put back. A full table is
 * reported and yields no move. Any other exception passes through once the searcher is restored.
 */
#include "game_playing/ponder_generator.h"

#include "core/table_full.h"
#include "game_playing/ponder_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <set>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;

// Each test starts from GENERATING and verbosity 1, under search clocks that stand still, so the
// limits reach the script unshortened.
class GeneratorTest : public ::testing::Test {
 protected:
  GameState game{test::stateFromSfen(test::TWO_REPLIES_SFEN)};
  test::SearchScript script;
  FakeSearchPlayer searcher{script.step()};
  RunStatusWord status;
  boost::mutex mutex;
  test::StillSearchClock clock;

  void SetUp() override {
    status.store(GENERATING);
    searcher.setVerbose(1);
  }
  // The searcher is back to all root moves and the verbosity of background searches.
  void expectSearcherRestored() {
    EXPECT_EQ(searcher.excludedRootMoves(), nullptr);
    EXPECT_EQ(searcher.config().verbosity, 1);
    EXPECT_EQ(status.load(), GENERATING);
  }
};

// Without byoyomi the budget is a seventh of the seconds, rounded down (14 gives 2, 13 gives 1, 70
// gives 10). With byoyomi it is a tenth (20 gives 2, 19 gives 1). It never falls below one second,
// even for zero or negative input.
TEST_F(GeneratorTest, BudgetIsATenthWithByoyomiASeventhWithoutAtLeastOneSecond) {
  struct Case {
    int seconds;
    bool byoyomi;
    int budget;
  } cases[] = {
      {-1, false, 1},  {0, false, 1}, {6, false, 1}, {13, false, 1}, {14, false, 2},
      {70, false, 10}, {19, true, 1}, {20, true, 2}, {-1, true, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Generator::budgetSeconds(c.seconds, c.byoyomi), c.budget) << c.seconds << " " << c.byoyomi;

  // The budget reaches the search as its byoyomi: standard and maximum time alike.
  Generator generator(game, searcher, status, mutex, 14, false);
  generator.bestMove();
  ASSERT_EQ(script.generatorLimits.size(), 1u);
  // The 2 s budget becomes 2000 ms for both limits, and a maximum below twice the standard is what
  // the script counts as a generator search.
  EXPECT_EQ(script.generatorLimits[0], (TimeLimits{2000, 2000}));
}

TEST_F(GeneratorTest, PredictsEachMoveOnceBestFirstThenNone) {
  const Move preferred = test::csaMove(game, "-1112OU");
  std::vector<const move_generation::MoveVector*> excludedDuringSearch;
  std::vector<std::int32_t> statusDuringSearch;
  std::vector<int> verbosityDuringSearch;
  script.hook = [&](search::SearchTimer&, bool) {
    excludedDuringSearch.push_back(searcher.excludedRootMoves());
    statusDuringSearch.push_back(status.load());
    verbosityDuringSearch.push_back(searcher.config().verbosity);
    // The search prefers the king's step down while it is allowed; the player falls back on
    // the first legal move left otherwise.
    const auto* excluded = searcher.excludedRootMoves();
    // Once -1112OU is excluded the hook answers MOVE_INVALID, so the move choice falls back on the
    // first legal move left, -1121OU. With both excluded, nothing is left.
    return excluded && excluded->isMember(preferred) ? MOVE_INVALID : preferred;
  };
  Generator generator(game, searcher, status, mutex, 7, false);

  EXPECT_EQ(generator.bestMove(), preferred);
  expectSearcherRestored();
  EXPECT_EQ(generator.bestMove(), test::csaMove(game, "-1121OU"));
  // Both moves are left out now: the search answers none.
  EXPECT_EQ(generator.bestMove(), MOVE_INVALID);
  expectSearcherRestored();

  ASSERT_EQ(generator.generated().size(), 2u);
  EXPECT_EQ(generator.generated()[0], preferred);
  EXPECT_EQ(generator.generated()[1], test::csaMove(game, "-1121OU"));
  // All three searches, the empty one included, saw the generator's own list as the exclusions.
  EXPECT_EQ(excludedDuringSearch, std::vector<const move_generation::MoveVector*>(3, &generator.generated()));
  EXPECT_EQ(statusDuringSearch, std::vector<std::int32_t>(3, GENERATOR_SEARCHING));
  EXPECT_EQ(verbosityDuringSearch, std::vector<int>(3, 0));
}

TEST_F(GeneratorTest, AFailedSearchIsReportedAndAnswersNoMove) {
  // A full table is caught inside bestMove, reported on stderr and adds nothing to the
  // predictions.
  script.hook = [](search::SearchTimer&, bool) -> Move { throw container::TableFull(); };
  Generator generator(game, searcher, status, mutex, 7, false);
  test::StderrCapture capture;
  EXPECT_EQ(generator.bestMove(), MOVE_INVALID);
  EXPECT_EQ(capture.text(), "Generator::bestMove table full\n");
  EXPECT_TRUE(generator.generated().empty());
  expectSearcherRestored();
}

TEST_F(GeneratorTest, AnExceptionWithoutTheStandardBasePassesWithTheSearcherRestored) {
  // An exception of any other type passes through bestMove silently, yet the searcher and the
  // status are still restored.
  script.hook = [](search::SearchTimer&, bool) -> Move { throw 42; };
  Generator generator(game, searcher, status, mutex, 7, false);
  test::StderrCapture capture;
  EXPECT_THROW(generator.bestMove(), int);
  EXPECT_EQ(capture.text(), "");
  expectSearcherRestored();
}

TEST_F(GeneratorTest, AStoppedSearchStillAnswersItsMove) {
  script.hook = [&](search::SearchTimer& timer, bool) {
    // A stop requested during the search does not discard its move: the move is both answered and
    // recorded as predicted.
    searcher.stopSearchNow();
    EXPECT_TRUE(timer.common->stopFlag.load());
    return test::csaMove(game, "-1121OU");
  };
  Generator generator(game, searcher, status, mutex, 7, false);
  EXPECT_EQ(generator.bestMove(), test::csaMove(game, "-1121OU"));
  EXPECT_EQ(generator.generated().size(), 1u);
}

}  // namespace
}  // namespace zuk::game_playing

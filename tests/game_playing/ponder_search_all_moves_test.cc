/*
 * Checks the record that a run keeps for the opponent's moves. setUp copies the game and the
 * searcher with background settings and builds a generator. searchPrediction plays a predicted
 * move on the copy, runs one reply search with fixed limits, stores the reply in the shared result
 * table and takes the move back. The fixture's SearchScript drives the fake searcher: it records
 * generator and reply limits and calls a hook inside a reply search. The tests also cover
 * failures, a stop raised before the search, and a record that was never set up.
 */
#include "game_playing/ponder_search_all_moves.h"

#include "core/table_full.h"
#include "game_playing/ponder_fixture.h"
#include "state/hash_key.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <new>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;
using SearchAllMoves = SpeculativeAllMoves::SearchAllMoves;

// Hash of the position alone: it shows that a copy matches the original and that a search leaves
// the game as it found it.
hash::HashKey keyOf(const GameState& game) { return hash::HashKey::fromState(game.state()); }

class SearchAllMovesTest : public ::testing::Test {
 protected:
  GameState game{test::stateFromSfen(test::TWO_REPLIES_SFEN)};
  test::SearchScript script;
  FakeSearchPlayer player{script.step()};
  SpeculativeResultTable results;
  // Bound to the fixture's table, where each prediction's reply is stored.
  SearchAllMoves record{&results};
  test::StillSearchClock clock;
};

TEST_F(SearchAllMovesTest, SetUpCopiesGameAndSearcherWithBackgroundSettings) {
  // With byoyomi the reply seconds grow: 10 becomes 15 and 59 becomes 88 (half again, rounded
  // down), but 100 becomes 130. Without byoyomi the seconds are kept, and -1 passes through either
  // way. The copy's coefficient is 1.0 with byoyomi and 2.0 without.
  struct Case {
    int seconds;
    bool byoyomi;
    int replySeconds;
    double coefficient;
  } cases[] = {
      {10, true, 15, 1.0},   {1, true, 1, 1.0},   {59, true, 88, 1.0},  {60, true, 90, 1.0},
      {100, true, 130, 1.0}, {-1, true, -1, 1.0}, {10, false, 10, 2.0}, {-1, false, -1, 2.0},
  };
  // Set on the original only: the copies' verbosity of 1 shows that setUp overrides it, and the
  // checks after the loop show that the original kept it.
  player.setVerbose(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.seconds << " " << c.byoyomi);
    SearchAllMoves fresh(&results);
    fresh.setUp(game, player, c.seconds, c.byoyomi);
    EXPECT_EQ(fresh.seconds(), c.replySeconds);
    ASSERT_NE(fresh.searcher(), nullptr);
    // A separate searcher of the same dynamic type, so a run never searches with the player's own.
    EXPECT_NE(fresh.searcher().get(), &player);
    EXPECT_NE(dynamic_cast<FakeSearchPlayer*>(fresh.searcher().get()), nullptr);
    EXPECT_EQ(fresh.searcher()->config().verbosity, 1);
    EXPECT_EQ(fresh.searcher()->config().nextIterationCoefficient, c.coefficient);
    ASSERT_NE(fresh.game(), nullptr);
    EXPECT_NE(fresh.game().get(), &game);
    EXPECT_EQ(keyOf(*fresh.game()), keyOf(game));
    ASSERT_NE(fresh.generator(), nullptr);
    EXPECT_EQ(fresh.status(), NOT_STARTED);
    EXPECT_EQ(fresh.currentMove(), MOVE_INVALID);
  }
  EXPECT_EQ(player.config().verbosity, 3);
  EXPECT_EQ(player.config().nextIterationCoefficient, 4.0);

  // The generator keeps the seconds without the byoyomi increase.
  SearchAllMoves withByoyomi(&results);
  withByoyomi.setUp(game, player, 20, true);
  EXPECT_TRUE(withByoyomi.generator()->bestMove().isNormal());
  ASSERT_EQ(script.generatorLimits.size(), 1u);
  EXPECT_EQ(script.generatorLimits[0], (TimeLimits{2000, 2000}));
}

TEST_F(SearchAllMovesTest, AFailedSetUpIsReportedAndLeavesNoSearcher) {
  test::UncopyablePlayer uncopyable;
  test::StderrCapture capture;
  // The uncopyable player makes the searcher's copy throw; setUp names the exception on the error
  // stream and lets it through.
  EXPECT_THROW(record.setUp(game, uncopyable, 10, false), std::bad_alloc);
  EXPECT_EQ(capture.text(), "setUp std::bad_alloc\n");
  EXPECT_EQ(record.searcher(), nullptr);
}

// Seconds of zero or below fall back to 120. Limits are the seconds in milliseconds with five
// times that as the maximum, so 7 gives 7000 and 35000. The line shows the seconds as handed in,
// while seconds() afterwards reads the replacement.
TEST_F(SearchAllMovesTest, APredictionIsSearchedWithFixedLimitsStoredAndTakenBack) {
  struct Case {
    int seconds;
    const char* shown;
    TimeLimits limits;
    int secondsAfter;
  } cases[] = {
      {-1, "-1", {120000, 600000}, 120},
      {0, "0", {120000, 600000}, 120},
      {7, "7", {7000, 35000}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    script.replyLimits.clear();
    results.clear();
    SearchAllMoves fresh(&results);
    fresh.setUp(game, player, c.seconds, false);
    const Move king = test::csaMove(game, "-1112OU");
    const Move reply = test::csaMove(game, "+9998OU");
    std::vector<Move> seenCurrent;
    std::vector<std::int32_t> seenStatus;
    // Runs inside the reply search, so it sees the record mid-search: the prediction as the
    // current move, with the searching status.
    script.hook = [&](search::SearchTimer&, bool) {
      seenCurrent.push_back(fresh.currentMove());
      seenStatus.push_back(fresh.status());
      return reply;
    };
    const hash::HashKey before = keyOf(*fresh.game());
    test::StderrCapture capture;
    const SearchAllMoves::Prediction searched = fresh.searchPrediction(king);
    const MoveWithComment& result = searched.reply;

    EXPECT_EQ(result.move, reply);
    EXPECT_TRUE(searched.stored);
    const MoveWithComment* stored = results.find(king);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->move, reply);
    // The reply's root is the position after the king's step, so the prediction was played on the
    // copy before the search.
    EXPECT_EQ(result.root_key, hash::HashKey::fromState(test::stateFromSfen("9/8k/6G2/9/9/9/9/9/K8 b - 2")));
    EXPECT_EQ(script.replyLimits, std::vector<TimeLimits>{c.limits});
    EXPECT_EQ(seenCurrent, std::vector<Move>{king});
    EXPECT_EQ(seenStatus, std::vector<std::int32_t>{PREDICTION_SEARCHING});
    EXPECT_EQ(fresh.seconds(), c.secondsAfter);
    // The date in the C library's form: "Wed Jun 30 21:49:08 1993\n".
    const std::string prefix = std::string("\nprediction (") + c.shown + ") -1112OU ";
    const std::string text = capture.text();
    EXPECT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_EQ(text.size(), prefix.size() + 25) << text;
    EXPECT_EQ(text.back(), '\n');
    // Same key as before the search: the prediction was taken back, and the current move, status
    // and stop are all reset.
    EXPECT_EQ(keyOf(*fresh.game()), before);
    EXPECT_EQ(fresh.currentMove(), MOVE_INVALID);
    EXPECT_EQ(fresh.status(), NOT_STARTED);
    EXPECT_FALSE(fresh.stopRequested());
  }
}

TEST_F(SearchAllMovesTest, TheSecondPredictionOfARunShowsTheReplacedSeconds) {
  // The first prediction replaces -1 with 120, which the second prediction's line then shows.
  record.setUp(game, player, -1, false);
  record.searchPrediction(test::csaMove(game, "-1112OU"));
  test::StderrCapture capture;
  record.searchPrediction(test::csaMove(game, "-1121OU"));
  EXPECT_EQ(capture.text().rfind("\nprediction (120) -1121OU ", 0), 0u) << capture.text();
}

// A table-full throw adds its own words after the common error text; any other throw, here an int,
// gets the common text alone.
TEST_F(SearchAllMovesTest, AFailedReplySearchRaisesTheStopAndAnswersNoMove) {
  struct Case {
    std::function<Move()> fail;
    const char* line;
  } cases[] = {
      {[]() -> Move { throw container::TableFull(); }, "error in speculative thread table full\n"},
      {[]() -> Move { throw 42; }, "error in speculative thread\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    results.clear();
    SearchAllMoves fresh(&results);
    fresh.setUp(game, player, 7, false);
    script.hook = [&](search::SearchTimer&, bool) { return c.fail(); };
    const hash::HashKey before = keyOf(*fresh.game());
    test::StderrCapture capture;
    const Move king = test::csaMove(game, "-1112OU");
    const MoveWithComment result = fresh.searchPrediction(king).reply;
    const std::string text = capture.text();
    EXPECT_EQ(text.substr(text.size() - std::string(c.line).size()), c.line);
    EXPECT_EQ(result.move, MOVE_INVALID);
    EXPECT_EQ(result.value, 0);
    // Stored all the same: a wait for this move takes it and leaves the move to the player's own
    // search at once.
    const MoveWithComment* stored = results.find(king);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->move, MOVE_INVALID);
    // The error leaves a stop requested on the record, yet the game and state are restored as
    // after a good search.
    EXPECT_TRUE(fresh.stopRequested());
    EXPECT_EQ(keyOf(*fresh.game()), before);
    EXPECT_EQ(fresh.currentMove(), MOVE_INVALID);
    EXPECT_EQ(fresh.status(), NOT_STARTED);
  }
}

TEST_F(SearchAllMovesTest, AStopBeforeTheReplySearchAnswersNoMoveWithoutAnErrorLine) {
  record.setUp(game, player, 7, false);
  script.hook = [](search::SearchTimer&, bool) { return MOVE_INVALID; };
  {
    test::StderrCapture quiet;
    // The searcher's own stop, with its output kept out of the capture below.
    record.searcher()->stopSearchNow();
  }
  test::StderrCapture capture;
  const MoveWithComment result = record.searchPrediction(test::csaMove(game, "-1112OU")).reply;
  EXPECT_EQ(result.move, MOVE_INVALID);
  EXPECT_TRUE(script.replyLimits.empty());
  EXPECT_EQ(capture.text().find("error"), std::string::npos);
  // A stop already on the searcher ends the prediction without a reply search and is no error, so
  // the record's own stop stays unraised.
  EXPECT_FALSE(record.stopRequested());
}

TEST_F(SearchAllMovesTest, ARecordWithoutRunnerOrSearcherAnswersNothing) {
  // Never set up, so there is no runner or searcher: setting limits is accepted, the start time
  // reads 0 and the current move stays invalid.
  record.setTimeLimits({1000, 2000});
  EXPECT_EQ(record.searchStartTime(), 0);
  EXPECT_EQ(record.currentMove(), MOVE_INVALID);
}

}  // namespace
}  // namespace zuk::game_playing

#include "game_playing/ponder_search_player.h"

#include "game/time_keeper.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_fixture.h"
#include "game_playing/ponder_search_all_moves.h"
#include "move_generation/all_moves.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;

const char* const NOTE = "note: the current position differs from the one which previous prediction search ran on\n";

void waitFinished(SpeculativeAllMoves::SearchAllMoves& record) {
  boost::unique_lock<boost::mutex> lock(record.mutex());
  while (record.status() != FINISHED) record.condition().wait(lock);
}

// The engine plays BLACK over a fake searcher whose reply searches answer the king's step with
// value 77; the clock answers the milliseconds the test queues, then the last one again.
class SpeculativeSearchPlayerTest : public ::testing::Test {
 protected:
  SpeculativeSearchPlayerTest() {
    auto fake = std::make_unique<FakeSearchPlayer>(replyingStep());
    searcher = fake.get();
    player = std::make_unique<SpeculativeSearchPlayer>(BLACK, std::move(fake), [this] {
      const std::int64_t t = times.front();
      if (times.size() > 1) times.erase(times.begin());
      return t;
    });
  }

  Move move(const GameState& game, const std::string& csa) const { return test::csaMove(game, csa); }
  FakeSearchPlayer::Step replyingStep() {
    return [this](search::SearchTimer& timer, FakeSearchPlayer::SearchRun& run, MoveWithComment& result) -> Move {
      if (test::SearchScript::isGeneratorSearch(run.limits)) return MOVE_INVALID;
      result.value = 77;
      if (replyUntilStopped) {
        searching.open();
        test::waitForStopRequest(timer);
      }
      return reply;
    };
  }

  Move reply = test::csaMove(GameState(test::stateFromSfen(test::TWO_REPLIES_SFEN)), "+9998OU");
  std::vector<std::int64_t> times{1000000};
  // Whether reply searches run until they are asked to stop.
  bool replyUntilStopped = false;
  test::Gate searching;
  FakeSearchPlayer* searcher = nullptr;
  std::unique_ptr<SpeculativeSearchPlayer> player;
  test::StillSearchClock clock;
};

TEST_F(SpeculativeSearchPlayerTest, TheWaitsLimitsKeepHalfASecondBackAboveTwoSeconds) {
  const GameState game(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
  struct Case {
    int byoyomi;
    int margin;
    TimeLimits searcherLimits;
    TimeLimits limits;
  } cases[] = {{2000, 0, {2000, 2000}, {2000, 2000}}, {3000, 899, {2101, 2101}, {1601, 1601}}};
  for (const Case& c : cases) {
    searcher->setTimeMargin(c.margin);
    EXPECT_EQ(searcher->assignTime(game, MoveClock{0, 0, c.byoyomi}), c.searcherLimits);
    EXPECT_EQ(player->assignTime(game, MoveClock{0, 0, c.byoyomi}), c.limits);
  }
}

// The player gives up on the run halfway from the wait's maximum to the end of the search it would
// run itself now (the allowance less what is spent and the margin).
TEST(SpeculativeGiveUpTest, HalfwayFromTheWaitToTheEndOfTheOwnSearch) {
  struct Case {
    std::int64_t searchMaximum;
    TimeLimits wait;
    std::int64_t giveUp;
  } cases[] = {
      // A byoyomi of a second: the own search may run 500 ms, so a run slow to stop is given up
      // at 250 ms and the search has the rest.
      {500, {0, 0}, 250},
      {500, {300, 300}, 400},
      {35000, {10000, 10000}, 22500},
      // A wait longer than the own search is held at it; nothing left, nothing to wait.
      {500, {500, 500}, 500},
      {500, {3000, 3000}, 500},
      {0, {0, 0}, 0},
      {-100, {0, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SpeculativeSearchPlayer::giveUpMilliseconds(c.searchMaximum, c.wait), c.giveUp);
}

// Without a move of the opponent to look up, the player searches at once; the time the request
// took, to the millisecond, counts against the clock, and once the main time is gone, against the
// byoyomi. What the searcher is shown never adds up to more than the clock has left.
TEST_F(SpeculativeSearchPlayerTest, WithoutAReplyThePlayerSearchesAgainOnWhatIsLeft) {
  struct Case {
    int limit;
    int elapsed;
    int byoyomi;
    std::int64_t tookMs;
    TimeLimits searched;
  } cases[] = {
      {600000, 600000, 10000, 3000, {7000, 7000}},
      // Time used beyond the main time is the clock's own overrun: only the wait comes off the
      // byoyomi.
      {600000, 603000, 10000, 9000, {1000, 1000}},
      // The wait eats into the last second of main time, then into the byoyomi.
      {600000, 599500, 1000, 700, {800, 800}},
      {0, 0, 5000, 0, {5000, 5000}},
      // A byoyomi under a second keeps what the wait left of it, not a whole second.
      {0, 0, 800, 300, {500, 500}},
      {0, 0, 1000, 700, {300, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tookMs);
    const GameState game(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
    times = {1000000, 1000000 + c.tookMs};
    test::StderrCapture capture;
    player->selectBestMove(game, MoveClock{c.limit, c.elapsed, c.byoyomi});
    // The line names the calendar's date; the time taken is measured on the clock handed in.
    const std::string text = capture.text();
    EXPECT_EQ(text.rfind("search again ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
    ASSERT_FALSE(searcher->runs.empty());
    EXPECT_EQ(searcher->runs.back().limits, c.searched);
    EXPECT_TRUE(player->hasSavedState());
  }
}

// With byoyomi alone the searcher sees no main time, only what is left of the byoyomi, so its
// time margin is kept: had it been shown a second used out of none, it would search for a second
// more than the clock has.
TEST_F(SpeculativeSearchPlayerTest, WithoutMainTimeTheSearchAgainHasTheByoyomiAlone) {
  searcher->setTimeMargin(500);
  struct Case {
    int byoyomi;
    std::int64_t tookMs;
    TimeLimits searched;
  } cases[] = {{1000, 0, {500, 500}}, {3000, 1000, {1500, 1500}}, {10000, 0, {9500, 9500}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byoyomi);
    const GameState game(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
    times = {1000000, 1000000 + c.tookMs};
    test::StderrCapture quiet;
    player->selectBestMove(game, MoveClock{0, 0, c.byoyomi});
    ASSERT_FALSE(searcher->runs.empty());
    EXPECT_EQ(searcher->runs.back().limits, c.searched);
  }
}

// A whole cycle: the engine's move starts the run, the opponent plays a predicted move, and the
// run's reply is played without a search, without a word, and saved as the searcher's result.
// The same reply on a game that did not come from the run's position is only noted.
TEST_F(SpeculativeSearchPlayerTest, APredictedMoveIsAnsweredFromTheRun) {
  GameState game(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
  player->allowSpeculativeSearch(true);
  {
    test::StderrCapture quiet;
    player->selectBestMove(game, MoveClock{600000, 0, 0});
  }
  const Move own = move(game, "+3433KI");
  game.pushMove(own);
  test::StderrCapture quiet;
  player->pushMove(own);
  ASSERT_NE(player->model().current(), nullptr);
  waitFinished(*player->model().current());
  const Move opponent = move(game, "-1112OU");
  game.pushMove(opponent);
  player->pushMove(opponent);
  const std::size_t searches = searcher->runs.size();
  {
    test::StderrCapture capture;
    const MoveWithComment answer = player->selectBestMove(game, MoveClock{600000, 0, 0});
    EXPECT_EQ(answer.move, reply);
    EXPECT_EQ(answer.value, 77);
    EXPECT_EQ(capture.text(), "");
  }
  EXPECT_EQ(searcher->runs.size(), searches);
  EXPECT_EQ(searcher->savedResults()[2].move, reply);
  EXPECT_TRUE(player->hasSavedState());
  EXPECT_EQ(player->model().current(), nullptr);

  // Another game ending in the same move: the model still holds the finished run's reply, but
  // on another position.
  SpeculativeSearchPlayer other(BLACK, std::make_unique<FakeSearchPlayer>(replyingStep()),
                                [] { return std::int64_t{1000000}; });
  other.allowSpeculativeSearch(true);
  GameState before(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
  other.selectBestMove(before, MoveClock{600000, 0, 0});
  before.pushMove(own);
  other.pushMove(own);
  waitFinished(*other.model().current());
  GameState elsewhere(test::stateFromSfen("8k/9/9/9/9/9/9/9/K8 w - 1"));
  elsewhere.pushMove(opponent);
  test::StderrCapture capture;
  other.selectBestMove(elsewhere, MoveClock{600000, 0, 0});
  const std::string text = capture.text();
  EXPECT_EQ(text.rfind(std::string(NOTE) + "search again ", 0), 0u) << text;
}

// "stop" while the player waits for the run's search of the opponent's move ends that search, and
// its reply is played; the stop stays for the searcher's own next search, which still answers a
// legal move.
TEST_F(SpeculativeSearchPlayerTest, AStopDuringTheWaitTakesTheRunsReply) {
  GameState game(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
  player->allowSpeculativeSearch(true);
  test::StderrCapture quiet;
  player->selectBestMove(game, MoveClock{600000, 0, 0});
  replyUntilStopped = true;
  const Move own = move(game, "+3433KI");
  game.pushMove(own);
  player->pushMove(own);
  ASSERT_TRUE(searching.waitOpen());
  const Move predicted = player->model().current()->currentMove();
  game.pushMove(predicted);
  player->pushMove(predicted);
  std::atomic<bool> stopTaken{false};
  std::thread stopper([&] {
    for (int i = 0; i < 2000 && !stopTaken; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      stopTaken = player->stopSearchNow();
    }
  });
  const MoveWithComment answer = player->selectBestMove(game, MoveClock{600000, 0, 0});
  stopper.join();
  EXPECT_TRUE(stopTaken.load());
  ASSERT_EQ(answer.move, reply);

  // The next move is the searcher's own: its search begins stopped and the answer is still legal.
  player->allowSpeculativeSearch(false);
  game.pushMove(answer.move);
  player->pushMove(answer.move);
  const Move back = move(game, record::csa::moveToStr(predicted) == "-1112OU" ? "-1211OU" : "-2111OU");
  game.pushMove(back);
  player->pushMove(back);
  const std::size_t searches = searcher->runs.size();
  const MoveWithComment next = player->selectBestMove(game, MoveClock{600000, 0, 0});
  EXPECT_EQ(searcher->runs.size(), searches);
  move_generation::MoveVector legal;
  move_generation::generateLegalMoves(game.state(), legal);
  EXPECT_NE(std::find(legal.begin(), legal.end(), next.move), legal.end());
}

// The opponent answers at once, whatever the run is doing: the reply comes from the run or from
// the searcher, and the tables change hands with no search of the run still going (a run for
// the sanitizers).
TEST_F(SpeculativeSearchPlayerTest, ManyQuickCyclesAlwaysAnswer) {
  test::StderrCapture quiet;
  for (int i = 0; i < 30; ++i) {
    SpeculativeSearchPlayer p(BLACK, std::make_unique<FakeSearchPlayer>(replyingStep()),
                              [] { return std::int64_t{0}; });
    p.allowSpeculativeSearch(true);
    GameState game(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
    p.selectBestMove(game, MoveClock{600000, 0, 0});
    const Move own = move(game, "+3433KI");
    game.pushMove(own);
    p.pushMove(own);
    const Move opponent = move(game, i % 2 == 0 ? "-1112OU" : "-1121OU");
    game.pushMove(opponent);
    p.pushMove(opponent);
    const Move answer = p.selectBestMove(game, MoveClock{600000, 0, 0}).move;
    move_generation::MoveVector legal;
    move_generation::generateLegalMoves(game.state(), legal);
    EXPECT_NE(std::find(legal.begin(), legal.end(), answer), legal.end()) << i;
  }
}

TEST_F(SpeculativeSearchPlayerTest, OnlyAnAllowedPlayerWithASavedGameSpeculates) {
  GameState game(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
  const Move own = move(game, "+3433KI");
  test::StderrCapture quiet;
  struct Case {
    bool allowed;
    bool saved;
    bool popped;
    bool runs;
  } cases[] = {
      {false, true, false, false}, {true, false, false, false}, {true, true, true, false}, {true, true, false, true}};
  for (const Case& c : cases) {
    SpeculativeSearchPlayer p(BLACK, std::make_unique<FakeSearchPlayer>());
    p.allowSpeculativeSearch(c.allowed);
    if (c.saved) p.saveGameState(game);
    if (c.popped) p.popMove();
    GameState after(test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN));
    after.pushMove(own);
    p.pushMove(own);
    EXPECT_EQ(p.model().current() != nullptr, c.runs);
    EXPECT_EQ(p.hasSavedState(), c.saved && !c.popped && !c.runs);
    const std::unique_ptr<ComputerPlayer> copy = p.clone();
    EXPECT_FALSE(copy->speculativeSearchAllowed());
  }
}

}  // namespace
}  // namespace zuk::game_playing

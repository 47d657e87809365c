// "isready" readies the engine once: the first prepares the first search, later ones answer at
// once, also while a search runs, so that a "stop" behind one is not held up. The engine runs
// in-process over a player double whose search ends only when it is stopped, with a preparation
// handed in that counts its runs; nothing is timed.

#include "usi/in_process_engine.h"

#include "game/computer_player.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/run_thread.h"
#include "move_generation/all_moves.h"
#include "rating/standard_set_fixture.h"
#include "usi/engine_fixture.h"
#include "usi/go_request.h"
#include "usi/player_factory.h"
#include "usi/usi_game_record_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;
using game_playing::ComputerPlayer;
using game_playing::GameState;
using game_playing::MoveClock;
using game_playing::MoveWithComment;

// What the double and the preparation share with the test.
struct SearchState {
  std::mutex mutex;
  std::condition_variable changed;
  bool searching = false;
  bool stopped = false;
  // Runs of the preparation, and those while a search was under way.
  std::atomic<int> preparations{0};
  std::atomic<int> preparationsDuringASearch{0};

  void waitSearching() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return searching; });
  }
};

// Searches until it is stopped, then answers its first legal move.
class SearchUntilStopped : public ComputerPlayer {
 public:
  explicit SearchUntilStopped(std::shared_ptr<SearchState> state) : state_(std::move(state)) {}

  std::unique_ptr<ComputerPlayer> clone() const override { return std::make_unique<SearchUntilStopped>(state_); }
  void pushMove(Move) override {}
  void popMove() override {}
  MoveWithComment selectBestMove(const GameState& game, const MoveClock&) override {
    std::unique_lock<std::mutex> lock(state_->mutex);
    state_->searching = true;
    state_->changed.notify_all();
    state_->changed.wait(lock, [this] { return state_->stopped; });
    state_->searching = false;
    move_generation::MoveVector legal;
    move_generation::generateLegalMoves(game.state(), legal);
    return MoveWithComment(legal.empty() ? MOVE_INVALID : legal.front());
  }
  bool stopSearchNow() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopped = true;
    state_->changed.notify_all();
    return true;
  }
  void clearStopRequest() override {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stopped = false;
  }

 private:
  std::shared_ptr<SearchState> state_;
};

class ReadyTest : public testing::Test {
 protected:
  ReadyTest()
      : run_(
            [state = state_](const front_end::NewGame&) { return std::make_unique<SearchUntilStopped>(state); },
            zuk::misc::steadyMilliseconds,
            [state = state_] {
              ++state->preparations;
              std::lock_guard<std::mutex> lock(state->mutex);
              if (state->searching) ++state->preparationsDuringASearch;
            }) {}

  // "isready" on a thread of its own, so that one that waited for the search would fail the test
  // instead of holding it: true when it returned within a generous wait.
  bool isReadyReturns() {
    auto ready = std::async(std::launch::async, [this] { run_.engine().isReady(); });
    return ready.wait_for(60s) == std::future_status::ready;
  }

  std::vector<std::string> lines() { return run_.takeLines(); }

  static long count(const std::vector<std::string>& lines, const std::string& line) {
    return std::count(lines.begin(), lines.end(), line);
  }

  EngineWorld world_{enginePath()};
  LibraryHomeScope home_{world_.file("home")};
  std::shared_ptr<SearchState> state_ = std::make_shared<SearchState>();
  InProcessEngine run_;
};

// The first "isready" prepares the first search once; one sent while the search runs answers
// "readyok" before the search ends, prepares nothing, and the "stop" behind it ends the search,
// which answers.
TEST_F(ReadyTest, IsreadyDuringASearchAnswersAtOnceAndTheStopBehindItEndsTheSearch) {
  ASSERT_TRUE(isReadyReturns());
  EXPECT_EQ(count(lines(), "readyok"), 1);
  EXPECT_EQ(state_->preparations.load(), 1);

  run_.engine().setPosition(usiGameRecord("startpos"));
  run_.engine().go(front_end::parseGo("go btime 0 wtime 0 byoyomi 5000", zuk::misc::steadyMilliseconds()));
  state_->waitSearching();
  const bool returned = isReadyReturns();
  if (!returned) run_.engine().stop();
  ASSERT_TRUE(returned) << "isready waited for the search";
  // The search is still running: nothing but the answer to "isready".
  EXPECT_EQ(lines(), std::vector<std::string>{"readyok"});
  EXPECT_EQ(state_->preparations.load(), 1);

  run_.engine().stop();
  run_.engine().waitForAnswer();
  const std::vector<std::string> answer = lines();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].rfind("bestmove ", 0), 0u) << answer[0];
  EXPECT_EQ(state_->preparationsDuringASearch.load(), 0);
}

// A "go" before the first "isready": its search has started its game, so the first "isready",
// sent during that search, loads the data and answers without preparing a search.
TEST_F(ReadyTest, FirstIsreadyDuringASearchPreparesNothing) {
  run_.engine().setPosition(usiGameRecord("startpos"));
  run_.engine().go(front_end::parseGo("go infinite", zuk::misc::steadyMilliseconds()));
  state_->waitSearching();
  const bool returned = isReadyReturns();
  if (!returned) run_.engine().stop();
  ASSERT_TRUE(returned) << "isready waited for the search";
  EXPECT_EQ(lines(), std::vector<std::string>{"readyok"});
  EXPECT_EQ(state_->preparations.load(), 0);

  run_.engine().stop();
  run_.engine().waitForAnswer();
  const std::vector<std::string> answer = lines();
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(answer[0].rfind("bestmove ", 0), 0u) << answer[0];
}

// The first "isready" makes the kept threads of the games and of the runs on the opponent's time
// (a game's, the next game's started ahead, the running run's and those set aside while they
// end), so that no game and no run makes one on its clock. The threads are the process's, so the
// suite runs this test in a process of its own; in a process that made some before it is skipped.
TEST(FirstReadyTest, MakesTheKeptThreads) {
  using game_playing::RunThread;
  if (RunThread::threadsMade() != 0) GTEST_SKIP() << "the process made kept threads before: run it alone";
  const EngineWorld world(enginePath());
  const LibraryHomeScope home(world.file("home"));
  InProcessEngine run(front_end::makePlayer);
  run.engine().isReady();
  const std::vector<std::string> lines = run.takeLines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "readyok"), 1);
  EXPECT_GE(RunThread::threadsMade(), 2 + game_playing::SpeculativeAllMoves::MAX_SET_ASIDE_RUNS + 1);
}

}  // namespace
}  // namespace zuk::test

// What happens to a game's player when the game ends: its runs on the opponent's time are told to
// stop and what its searches were made with goes back for the next game at once, while the player
// itself goes on another thread, so that the next game's "go" never waits for it. And "isready"
// prepares the first search once per process, whatever comes between. The engine runs in-process
// over a player double that answers at once and whose destruction waits for the test.

#include "usi/in_process_engine.h"

#include "game/computer_player.h"
#include "move_generation/all_moves.h"
#include "rating/standard_set_fixture.h"
#include "usi/engine_fixture.h"
#include "usi/go_request.h"
#include "usi/usi_game_record_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;
using game_playing::ComputerPlayer;
using game_playing::GameState;
using game_playing::MoveClock;
using game_playing::MoveWithComment;

// What the doubles tell the test.
struct Witness {
  std::atomic<int> players{0};
  std::atomic<int> runsStopped{0};
  std::atomic<int> givenBack{0};
  std::atomic<int> preparations{0};
  std::atomic<int> destroyed{0};
  std::atomic<bool> destroyedOnTheTestThread{false};
  std::thread::id testThread = std::this_thread::get_id();
  // A player's destruction waits until the test lets it go.
  std::promise<void> letGo;
  std::shared_future<void> letGoSeen = letGo.get_future().share();
};

// Answers its first legal move at once.
class SlowToGoPlayer : public ComputerPlayer {
 public:
  explicit SlowToGoPlayer(std::shared_ptr<Witness> witness) : witness_(std::move(witness)) { ++witness_->players; }
  ~SlowToGoPlayer() override {
    if (std::this_thread::get_id() == witness_->testThread) witness_->destroyedOnTheTestThread = true;
    witness_->letGoSeen.wait();
    ++witness_->destroyed;
  }

  std::unique_ptr<ComputerPlayer> clone() const override { return std::make_unique<SlowToGoPlayer>(witness_); }
  void pushMove(Move) override {}
  void popMove() override {}
  MoveWithComment selectBestMove(const GameState& game, const MoveClock&) override {
    move_generation::MoveVector legal;
    move_generation::generateLegalMoves(game.state(), legal);
    return MoveWithComment(legal.empty() ? MOVE_INVALID : legal.front());
  }
  void allowSpeculativeSearch(bool allowed) override {
    ComputerPlayer::allowSpeculativeSearch(allowed);
    if (!allowed) ++witness_->runsStopped;
  }
  void giveBackSearchResources() override { ++witness_->givenBack; }

 private:
  std::shared_ptr<Witness> witness_;
};

class GameChangeTest : public testing::Test {
 protected:
  ~GameChangeTest() override { letGo(); }

  void letGo() {
    if (!released_) witness_->letGo.set_value();
    released_ = true;
  }

  // The engine's call on a thread of its own, so that one that waited for the player would fail
  // the test instead of holding it: true when it returned within a generous wait.
  template <class Call>
  bool returns(Call call) {
    auto done = std::async(std::launch::async, call);
    return done.wait_for(60s) == std::future_status::ready;
  }

  std::shared_ptr<Witness> witness_ = std::make_shared<Witness>();
  bool released_ = false;
  EngineWorld world_{enginePath()};
  LibraryHomeScope home_{world_.file("home")};
  InProcessEngine run_{[witness = witness_](const front_end::NewGame&) { return std::make_unique<SlowToGoPlayer>(witness); },
                       zuk::misc::steadyMilliseconds, [witness = witness_] { ++witness->preparations; }};
};

// Games one after another, each ended its own way: every end stops the player's runs and gives
// back its resources before anything else, the next game's "go" is answered while the last
// player has not gone yet, and no player goes on the engine's command thread. Every "isready"
// after the first prepares nothing.
TEST_F(GameChangeTest, AGameEndStopsTheRunsAndGivesBackWithoutWaitingForThePlayer) {
  const struct {
    const char* name;
    void (*end)(front_end::Engine&);
  } ends[] = {
      {"gameover", [](front_end::Engine& engine) { engine.gameover(front_end::GameResult::Win); }},
      {"usinewgame", [](front_end::Engine& engine) { engine.newGame(); }},
  };
  ASSERT_TRUE(returns([this] { run_.engine().isReady(); }));
  int games = 0;
  const auto play = [&](const char* position) {
    const bool answered =
        returns([&] { run_.answer(usiGameRecord(position), "go btime 0 wtime 0 byoyomi 100"); });
    ++games;
    return answered;
  };
  for (const auto& end : ends) {
    SCOPED_TRACE(end.name);
    ASSERT_TRUE(play("startpos")) << "the go waited for the last game's player";
    ASSERT_EQ(witness_->players.load(), games);
    end.end(run_.engine());
    EXPECT_EQ(witness_->runsStopped.load(), games);
    EXPECT_EQ(witness_->givenBack.load(), games);
    ASSERT_TRUE(returns([this] { run_.engine().isReady(); }));
  }
  // A "go" on a position that does not continue the game ends it too.
  ASSERT_TRUE(play("startpos"));
  ASSERT_TRUE(play("lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"));
  EXPECT_EQ(witness_->players.load(), games);
  EXPECT_EQ(witness_->runsStopped.load(), games - 1);
  EXPECT_EQ(witness_->givenBack.load(), games - 1);
  EXPECT_EQ(witness_->preparations.load(), 1);
  EXPECT_EQ(witness_->destroyed.load(), 0);
  letGo();
  EXPECT_FALSE(witness_->destroyedOnTheTestThread.load());
}

}  // namespace
}  // namespace zuk::test

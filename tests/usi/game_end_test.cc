// A game's player lives as long as its game: "usinewgame", "gameover" and a game that does not
// continue the running one let it go once the game's thread is gone, so that nothing it still does
// (thinking on the opponent's time) outlives the game. Its thinking is told to stop before the
// command returns; the player itself goes on the background deletion thread, so that no command
// waits for its tables. The player is a double that says when it is told and when it is
// destroyed; the engine runs in-process.

#include "usi/in_process_engine.h"

#include "game/computer_player.h"
#include "usi/stand_in_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace zuk::test {
namespace {

// The stand-in, which tells its end through a shared flag.
class MortalPlayer : public front_end::StandInSearchPlayer {
 public:
  MortalPlayer(std::shared_ptr<std::atomic<int>> alive, std::shared_ptr<std::atomic<int>> thinking)
      : alive_(std::move(alive)), thinking_(std::move(thinking)) {
    ++*alive_;
    ++*thinking_;
  }
  ~MortalPlayer() override { --*alive_; }
  void allowSpeculativeSearch(bool allowed) override {
    if (!allowed && speculativeSearchAllowed() != allowed) --*thinking_;
    front_end::StandInSearchPlayer::allowSpeculativeSearch(allowed);
  }

 private:
  std::shared_ptr<std::atomic<int>> alive_;
  std::shared_ptr<std::atomic<int>> thinking_;
};

TEST(GameEndTest, AnEndedGamesPlayerIsGoneBeforeTheNextCommand) {
  const struct {
    const char* name;
    std::function<void(front_end::Engine&)> end;
    int playersLeft;
  } cases[] = {
      {"usinewgame", [](front_end::Engine& engine) { engine.newGame(); }, 0},
      {"gameover", [](front_end::Engine& engine) { engine.gameover(front_end::GameResult::Lose); }, 0},
      {"quit", [](front_end::Engine& engine) { engine.quit(); }, 0},
      {"the game goes on", [](front_end::Engine&) {}, 1},
  };
  for (const auto& c : cases) {
    auto alive = std::make_shared<std::atomic<int>>(0);
    auto thinking = std::make_shared<std::atomic<int>>(0);
    InProcessEngine run([alive, thinking](const front_end::NewGame&) {
      auto player = std::make_unique<MortalPlayer>(alive, thinking);
      player->allowSpeculativeSearch(true);
      return player;
    });
    const std::vector<std::string> lines = run.answer(front_end::UsiGameRecord{}, "go btime 0 wtime 0 byoyomi 1000");
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << c.name;
    EXPECT_EQ(alive->load(), 1) << c.name << ": the game's player plays on after its answer";
    c.end(run.engine());
    EXPECT_EQ(thinking->load(), c.playersLeft) << c.name << ": the thinking is told to stop at once";
    // The background deletion thread drops the player; a guard of twenty seconds, never reached.
    for (int i = 0; i < 20000 && alive->load() != c.playersLeft; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(alive->load(), c.playersLeft) << c.name;
  }
}

}  // namespace
}  // namespace zuk::test

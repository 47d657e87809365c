// A game's player lives as long as its game: "usinewgame", "gameover" and a game that does not
// continue the running one drop it once the game's thread is gone, so that nothing it still does
// (thinking on the opponent's time) outlives the game. The player is a double that says when it
// is destroyed; the engine runs in-process.

#include "usi/in_process_engine.h"

#include "game/computer_player.h"
#include "usi/stand_in_player.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace zuk::test {
namespace {

// The stand-in, which tells its end through a shared flag.
class MortalPlayer : public front_end::StandInSearchPlayer {
 public:
  explicit MortalPlayer(std::shared_ptr<std::atomic<int>> alive) : alive_(std::move(alive)) { ++*alive_; }
  ~MortalPlayer() override { --*alive_; }

 private:
  std::shared_ptr<std::atomic<int>> alive_;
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
    InProcessEngine run([alive](const front_end::NewGame&) { return std::make_unique<MortalPlayer>(alive); });
    const std::vector<std::string> lines = run.answer(front_end::UsiGameRecord{}, "go btime 0 wtime 0 byoyomi 1000");
    ASSERT_FALSE(lines.empty()) << c.name;
    EXPECT_EQ(lines.back().rfind("bestmove ", 0), 0u) << c.name;
    EXPECT_EQ(alive->load(), 1) << c.name << ": the game's player plays on after its answer";
    c.end(run.engine());
    EXPECT_EQ(alive->load(), c.playersLeft) << c.name;
  }
}

}  // namespace
}  // namespace zuk::test

// Two engines started together (a GUI starting both sides of a game, a tournament manager
// starting several pairs) play different random choices.

#include "usi/engine_fixture.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

TEST(RandomChoiceTest, EnginesStartedTogetherChooseApart) {
  constexpr int Choices = 8;
  EngineWorld world;
  std::vector<std::unique_ptr<EngineProcess>> engines;
  for (int i = 0; i < 2; ++i) engines.push_back(world.start());
  std::vector<std::string> choices(engines.size());
  for (std::size_t i = 0; i < engines.size(); ++i) {
    ASSERT_TRUE(engines[i]->handshake());
    // Each "go" on the same position is a new game: a fresh random pick of thirty moves.
    for (int pick = 0; pick < Choices; ++pick) {
      engines[i]->send("position startpos");
      engines[i]->send("go");
      const auto answer = engines[i]->waitForPrefix("bestmove ");
      ASSERT_TRUE(answer);
      choices[i] += *answer + " ";
    }
  }
  EXPECT_NE(choices[0], choices[1]);
}

}  // namespace
}  // namespace zuk::test

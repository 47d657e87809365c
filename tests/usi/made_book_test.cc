// A book made from a text of games with the book maker, installed where the engine looks for
// its book, answers the moves of those games.

#include "usi/engine_fixture.h"

#include "game_playing/book_maker.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zuk::test {
namespace {

TEST(MadeBookTest, TheEngineAnswersTheMovesOfTheBooksGames) {
  EngineWorld world;
  std::istringstream games(
      "position startpos moves 7g7f 3c3d 2g2f 8c8d\n"
      "PI\n+\n+7776FU\n-3334FU\n+2726FU\n/\n");
  std::ostringstream messages;
  const game_playing::BookMakingResult result =
      game_playing::makeBook(games, world.file("home/data/joseki.dat"), messages);
  ASSERT_EQ(result.games, 2) << messages.str();
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  const std::pair<std::string, std::string> turns[] = {{"startpos", "7g7f"},
                                                       {"startpos moves 7g7f", "3c3d"},
                                                       {"startpos moves 7g7f 3c3d", "2g2f"},
                                                       {"startpos moves 7g7f 3c3d 2g2f", "8c8d"}};
  for (const auto& [position, move] : turns) {
    engine->send("position " + position);
    engine->send("go");
    EXPECT_EQ(engine->waitForPrefix("bestmove "), "bestmove " + move) << position;
  }
}

}  // namespace
}  // namespace zuk::test

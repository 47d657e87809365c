// A book made from a text of games with the book maker, installed where the engine looks for
// its book, answers the moves of those games.

#include "usi/engine_fixture.h"

#include "game/book_maker.h"
#include "game/book_writer.h"
#include "record/usi.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

// A book whose link from the state after 7g7f leads, for 3c3d, to the state of another opening
// (a valid state, with a book move that is legal in the game too): the engine leaves the book
// where the game enters that state, says so once, and no later move of the game brings the
// message again.
TEST(MadeBookTest, ALinkToAStateOfAnotherPositionLeavesTheBookWithOneMessage) {
  EngineWorld world;
  game_playing::WeightedBookBuilder builder;
  const int afterP76 = builder.addUsiLine("7g7f");
  const int other = builder.addUsiLine("2g2f:0 8c8d");
  builder.addUsiMove(other, "6i7h", 1);
  builder.addRecord(afterP76, record::usi::strToMove("3c3d", builder.position(afterP76)), other, 1);
  builder.writeFile(world.file("home/data/joseki.dat"));
  auto engine = world.start();
  ASSERT_TRUE(engine->handshake());
  engine->send("position startpos");
  engine->send("go");
  ASSERT_EQ(engine->waitForPrefix("bestmove "), "bestmove 7g7f");
  std::string game = "startpos moves 7g7f 3c3d";
  for (int turn = 0; turn < 3; ++turn) {
    engine->send("position " + game);
    engine->send("go");
    const auto answer = engine->waitForPrefix("bestmove ");
    ASSERT_TRUE(answer);
    const std::string move = answer->substr(9);
    ASSERT_TRUE(isLegalUsiMove(positionAfter(game), move)) << game << " " << move;
    game += " " + move;
    game += " " + someLegalMove(positionAfter(game));
  }
  engine->send("quit");
  EXPECT_EQ(engine->waitExit(), 0);
  const std::string errors = engine->errorText();
  std::size_t told = 0;
  for (std::size_t at = errors.find("does not hold the position"); at != std::string::npos;
       at = errors.find("does not hold the position", at + 1))
    ++told;
  EXPECT_EQ(told, 1u) << errors;
  EXPECT_NE(errors.find("leaving the book " + world.file("home/data/joseki.dat") + ": state " + std::to_string(other) +
                        " does not hold the position after -3334FU"),
            std::string::npos)
      << errors;
}

}  // namespace
}  // namespace zuk::test

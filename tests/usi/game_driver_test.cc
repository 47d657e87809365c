// Two engine processes play whole games against each other, each through its own USI loop, with
// this test as the GUI in between: it keeps the game, checks every answer against the legal
// moves, and ends the game at mate, resignation or repetition. Each engine keeps a CSA record of
// the game, which must read back to the moves played.

#include "usi/engine_fixture.h"

#include "game_playing/game_state.h"
#include "move_generation/all_moves.h"
#include "record/csa_record.h"
#include "record/usi.h"

#include <gtest/gtest.h>

namespace zuk::test {
namespace {

using namespace std::chrono_literals;

// No random game goes on this long; reaching it means the engines do not end games.
constexpr std::size_t LongestGame = 4000;

struct PlayedGame {
  std::vector<Move> moves;
  std::string ending;
};

class Referee {
 public:
  Referee(EngineProcess& blackEngine, EngineProcess& whiteEngine) : black(blackEngine), white(whiteEngine) {}

  PlayedGame play() {
    PlayedGame played;
    game_playing::GameState game{state::SimpleState(state::HIRATE)};
    std::string position = "position startpos";
    while (played.moves.size() < LongestGame) {
      const Player side = game.state().turn();
      EngineProcess& engine = side == BLACK ? black : white;
      engine.send(position);
      engine.send("go btime 0 wtime 0 byoyomi 1000");
      const auto answer = engine.waitFor([](const std::string& line) { return line.rfind("bestmove ", 0) == 0; });
      if (!answer) {
        ADD_FAILURE() << "no answer after " << played.moves.size() << " moves";
        return played;
      }
      const std::string text = answer->substr(9);
      if (text == "resign") {
        // The players behind the engines resign only when no move is left.
        move_generation::MoveVector legal;
        move_generation::generateAllLegalMoves(game.state(), legal);
        EXPECT_TRUE(legal.empty()) << "resigned with moves left after " << played.moves.size() << " moves";
        played.ending = "resignation";
        return played;
      }
      Move move;
      if (!isLegalUsiMove(game.state(), text, &move)) {
        ADD_FAILURE() << "illegal move " << text << " after " << position;
        return played;
      }
      const game_playing::Sennichite verdict = game.pushMove(move, 0);
      played.moves.push_back(move);
      position += (played.moves.size() == 1 ? " moves " : " ") + text;
      if (!verdict.isNormal()) {
        played.ending = "repetition";
        return played;
      }
    }
    ADD_FAILURE() << "the game did not end in " << LongestGame << " moves";
    return played;
  }

 private:
  EngineProcess& black;
  EngineProcess& white;
};

std::vector<Move> recordedMoves(const std::string& file) { return record::csa::CsaFile(file).record().moves(); }

struct DriverCase {
  const char* name;
  // The opening book both engines read; its moves have weight 1, so the engines follow it.
  std::vector<std::string> book;
  // Empty: any ending.
  std::string ending;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.name; }

class GameDriverTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(GameDriverTest, TwoEnginesPlayWholeGamesAndRecordThem) {
  EngineWorld world;
  world.installBook(GetParam().book);
  auto black = world.start();
  auto white = world.start();
  ASSERT_TRUE(black->handshake());
  ASSERT_TRUE(white->handshake());

  for (int round = 0; round < 2; ++round) {
    const std::string blackRecord = world.file("black" + std::to_string(round) + ".csa");
    const std::string whiteRecord = world.file("white" + std::to_string(round) + ".csa");
    black->send("setoption name CSAFile value " + blackRecord);
    white->send("setoption name CSAFile value " + whiteRecord);
    black->send("usinewgame");
    white->send("usinewgame");

    const PlayedGame game = Referee(*black, *white).play();
    ASSERT_FALSE(game.ending.empty());
    if (!GetParam().ending.empty()) {
      EXPECT_EQ(game.ending, GetParam().ending);
    }
    // Both engines follow the book while it has a move.
    ASSERT_GE(game.moves.size(), GetParam().book.size());
    for (std::size_t i = 0; i < GetParam().book.size(); ++i)
      EXPECT_EQ(record::usi::moveToStr(game.moves[i]), GetParam().book[i]);
    black->send("gameover lose");
    white->send("gameover win");

    // The engine that made the last move has recorded the whole game; the other one has it all
    // when it was told of that move (it resigned), else all but the last move.
    const bool blackMovedLast = game.moves.size() % 2 == 1;
    std::vector<Move> lastMoverRecord = recordedMoves(blackMovedLast ? blackRecord : whiteRecord);
    std::vector<Move> otherRecord = recordedMoves(blackMovedLast ? whiteRecord : blackRecord);
    EXPECT_EQ(lastMoverRecord, game.moves) << game.ending;
    std::vector<Move> expectedOther = game.moves;
    if (game.ending == "repetition") expectedOther.pop_back();
    EXPECT_EQ(otherRecord, expectedOther) << game.ending;

    // Each record names the engine for its own side.
    const std::vector<std::string> blackLines = splitLines(readFile(blackRecord));
    const std::vector<std::string> whiteLines = splitLines(readFile(whiteRecord));
    ASSERT_GE(blackLines.size(), 2u);
    ASSERT_GE(whiteLines.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(blackLines.begin(), blackLines.begin() + 2),
              (std::vector<std::string>{"N+velmora", "N-human"}));
    EXPECT_EQ(std::vector<std::string>(whiteLines.begin(), whiteLines.begin() + 2),
              (std::vector<std::string>{"N+human", "N-velmora"}));
  }
  black->send("quit");
  white->send("quit");
  EXPECT_EQ(black->waitExit(), 0);
  EXPECT_EQ(white->waitExit(), 0);
  EXPECT_EQ(black->errorText(), "");
  EXPECT_EQ(white->errorText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GameDriverTest,
    ::testing::Values(DriverCase{"book opening, then play to the end", {"7g7f", "3c3d", "2g2f"}, ""},
                      // The book leads back to the initial position: the fourth time it
                      // arises the game is drawn by repetition.
                      DriverCase{"book circling to repetition", {"5i5h", "5a5b", "5h5i", "5b5a"}, "repetition"}));

}  // namespace
}  // namespace zuk::test

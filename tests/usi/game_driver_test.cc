// Two engine processes play whole games against each other, each through its own USI loop, with
// this test as the GUI in between: it keeps the game, checks every answer against the legal
// moves, and ends the game at mate, resignation or repetition. Each engine keeps a CSA record of
// the game, which must read back to the moves played.

#include "usi/engine_fixture.h"

#include "game/game_state.h"
#include "move_generation/all_moves.h"
#include "record/csa_record.h"
#include "record/usi.h"
#include "support/brute_force_moves.h"
#include "support/sfen_fixture.h"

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

// Searched games: the engine program against itself at LimitDepth 4, from the start or from an
// endgame, to mate, declaration or a move cap. Every answer is checked against the independent
// move enumerator, and a declaration against the rule counted here on the board.

// The declaration rule counted independently: the side's king in the last three ranks and not
// attacked, at least ten more of its pieces there, and the pieces there and in hand worth 28
// points for BLACK, 27 for WHITE (rooks and bishops 5, the others 1).
bool searchedGameMayDeclare(const state::SimpleState& position, Player side) {
  const Position king = position.kingSquareOf(side);
  const auto inCamp = [side](Position square) { return side == BLACK ? square.y() <= 3 : square.y() >= 7; };
  if (king.isPieceStand() || !inCamp(king) || isKingAttacked(position, side)) return false;
  int pieces = 0;
  int points = 0;
  const auto worth = [](Ptype type) {
    const Ptype basic = unpromote(type);
    return basic == ROOK || basic == BISHOP ? 5 : 1;
  };
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Piece piece = position.boardWord(Position(x, y));
      if (!piece.isPiece() || piece.owner() != side || piece.ptype() == KING || !inCamp(Position(x, y))) continue;
      ++pieces;
      points += worth(piece.ptype());
    }
  for (Ptype type : {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK})
    points += worth(type) * position.handCount(side, type);
  return pieces >= 10 && points >= (side == BLACK ? 28 : 27);
}

struct SearchedGameCase {
  const char* name;
  const char* sfen;
  std::size_t moveCap;
  // "mate", "declaration" or "cap".
  std::string ending;
};

// How long the searched games wait for the engine: "readyok" after loading the data, an answer to
// LimitDepth 4, the exit after "quit", on a processor shared with much other work.
constexpr auto SEARCHED_ANSWER_WAIT = std::chrono::seconds(300);

// The game of one case between the two engines, each with its own CSA record.
class SearchedGameReferee {
 public:
  SearchedGameReferee(std::unique_ptr<EngineProcess> (&engines)[2]) : engines_(engines) {}

  void play(const SearchedGameCase& c, const std::string (&records)[2]) {
    for (int i = 0; i < 2; ++i) {
      engines_[i]->send("setoption name CSAFile value " + records[i]);
      engines_[i]->send("usinewgame");
    }
    const state::SimpleState start = stateFromSfen(c.sfen);
    state::SimpleState position = start;
    std::vector<Move> moves;
    std::string usiMoves;
    std::string ending = "cap";
    while (moves.size() < c.moveCap) {
      const Player side = position.turn();
      EngineProcess& engine = *engines_[playerToIndex(side)];
      engine.send(std::string("position sfen ") + c.sfen + (moves.empty() ? "" : " moves" + usiMoves));
      // LimitDepth 4 ends each search, far within the byoyomi on any machine: the games reach the
      // same mates and declarations on a starved processor as on a quiet one.
      engine.send("go btime 0 wtime 0 byoyomi 600000");
      const auto answer =
          engine.waitFor([](const std::string& line) { return line.rfind("bestmove ", 0) == 0; }, SEARCHED_ANSWER_WAIT);
      ASSERT_TRUE(answer.has_value()) << "no answer after " << moves.size() << " moves";
      const std::string text = answer->substr(9);
      if (text == "resign") {
        EXPECT_FALSE(hasLegalMove(position)) << "resigned with moves left after" << usiMoves;
        ending = "mate";
        break;
      }
      if (text == "win") {
        EXPECT_TRUE(searchedGameMayDeclare(position, side)) << "declared without the right after" << usiMoves;
        ending = "declaration";
        break;
      }
      Move move = MOVE_INVALID;
      for (Move legal : bruteForceLegalMoves(position))
        if (record::usi::moveToStr(legal) == text) move = legal;
      ASSERT_NE(move, MOVE_INVALID) << text << " is not legal after" << usiMoves;
      position.makeMove(move);
      moves.push_back(move);
      usiMoves += " " + text;
    }
    EXPECT_EQ(ending, c.ending) << usiMoves;
    for (auto& engine : engines_) engine->send("gameover draw");

    // The side that moved last has recorded the whole game; the other one too unless the game
    // was cut at the cap, when it was never told of the last move. The record is whole at
    // "gameover": an "isready" after it makes sure the engine has handled it.
    for (auto& engine : engines_) {
      engine->send("isready");
      ASSERT_TRUE(engine->waitForPrefix("readyok", SEARCHED_ANSWER_WAIT).has_value());
    }
    const Player lastMover = moves.empty() ? alt(start.turn()) : moves.back().player();
    for (Player side : {BLACK, WHITE}) {
      std::vector<Move> expected = moves;
      if (ending == "cap" && side != lastMover && !expected.empty()) expected.pop_back();
      EXPECT_EQ(recordedMoves(records[playerToIndex(side)]), expected) << (side == BLACK ? "BLACK" : "WHITE");
    }
  }

 private:
  std::unique_ptr<EngineProcess> (&engines_)[2];
};

// Two engine programs at LimitDepth 4 play every game in turn.
TEST(SearchedGameTest, TheSearchPlaysLegalGamesToTheirEnd) {
  const SearchedGameCase cases[] = {
      {"from the start to the cap", "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1", 12, "cap"},
      // Every other piece in the attacker's hand.
      {"BLACK mates a bare king", "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1", 40, "mate"},
      {"WHITE mates a bare king", "4k4/9/9/9/9/9/9/9/4K4 w 2r2b4g4s4n4l18p 1", 40, "mate"},
      // BLACK's king has entered with twelve pieces; WHITE, with knights and pawns in hand,
      // cannot check it.
      {"an entered king declares", "KGGGGSSSS/LLLL5/9/9/9/9/9/9/4k4 w 2R2B4n18p 1", 10, "declaration"},
  };
  EngineWorld world(enginePath());
  std::unique_ptr<EngineProcess> engines[2] = {world.start(), world.start()};
  // Both engines load their data at once.
  for (auto& engine : engines) {
    ASSERT_TRUE(engine->handshake());
    engine->send("setoption name LimitDepth value 4");
    engine->send("isready");
  }
  for (auto& engine : engines) ASSERT_TRUE(engine->waitForPrefix("readyok", SEARCHED_ANSWER_WAIT).has_value());

  SearchedGameReferee referee(engines);
  int game = 0;
  for (const SearchedGameCase& c : cases) {
    SCOPED_TRACE(c.name);
    ++game;
    const std::string records[2] = {world.file("black" + std::to_string(game) + ".csa"),
                                    world.file("white" + std::to_string(game) + ".csa")};
    referee.play(c, records);
  }
  for (auto& engine : engines) {
    engine->send("quit");
    EXPECT_EQ(engine->waitExit(SEARCHED_ANSWER_WAIT), 0);
    const std::string errors = engine->errorText();
    for (const char* fault : {"hash collision", "?? invalid move in table", "pv error ", "search failed"})
      EXPECT_EQ(errors.find(fault), std::string::npos) << fault << " in:\n" << errors;
  }
}

}  // namespace
}  // namespace zuk::test

// The search thread runs on a stack of its own size, however small the system's default, and
// tells the player of its own move (where the thinking on the opponent's time starts) only once
// the answer is out, and before the answer counts as given.

#include "usi/search_thread.h"

#include "game/computer_player.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "usi/engine_fixture.h"
#include "usi/in_process_engine.h"
#include "usi/output.h"
#include "usi/usi_game_record_fixture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zuk::test {
namespace {

using game_playing::ComputerPlayer;
using game_playing::GameState;
using game_playing::MoveClock;
using game_playing::MoveWithComment;

TEST(SearchThreadTest, RunsOnTheStackItAskedFor) {
  std::size_t stackBytes = 0;
  bool finished = false;
  {
    front_end::SearchThread thread([&] {
      pthread_attr_t attributes;
      ASSERT_EQ(pthread_getattr_np(pthread_self(), &attributes), 0);
      pthread_attr_getstacksize(&attributes, &stackBytes);
      pthread_attr_destroy(&attributes);
    });
    thread.join();
    finished = thread.finished();
  }
  EXPECT_TRUE(finished);
  EXPECT_GE(stackBytes, front_end::SearchThread::StackBytes);
}

// Answers its first legal move, and when it learns of that move writes a line of its own, so that
// the output's order is the order of the answer and of what the player starts on learning it.
class LearningPlayer : public ComputerPlayer {
 public:
  std::unique_ptr<ComputerPlayer> clone() const override { return std::make_unique<LearningPlayer>(); }
  void pushMove(Move move) override {
    if (move == answered_) front_end::writeLine("player learns " + record::usi::moveToStr(move));
  }
  void popMove() override {}
  MoveWithComment selectBestMove(const GameState& game, const MoveClock&) override {
    move_generation::MoveVector legal;
    move_generation::generateLegalMoves(game.state(), legal);
    answered_ = legal.empty() ? MOVE_INVALID : legal.front();
    return MoveWithComment(answered_);
  }

 private:
  Move answered_ = MOVE_INVALID;
};

// A game's first answer and the next, after the opponent's reply: each "bestmove" is written
// before the player learns of its move (a thinking on the opponent's time started first would
// hold the answer back), and both are out once the answer counts as given.
TEST(SearchThreadTest, ThePlayerLearnsOfItsMoveOnlyOnceTheAnswerIsOut) {
  InProcessEngine run([](const front_end::NewGame&) { return std::make_unique<LearningPlayer>(); });
  std::vector<std::string> game;
  for (int answer = 0; answer < 2; ++answer) {
    SCOPED_TRACE(answer);
    const std::vector<std::string> lines =
        run.answer(usiGameRecord("startpos", game), "go btime 0 wtime 0 byoyomi 100");
    const auto best = std::find_if(lines.begin(), lines.end(),
                                   [](const std::string& line) { return line.rfind("bestmove ", 0) == 0; });
    ASSERT_NE(best, lines.end());
    const std::string move = best->substr(9);
    const auto learns = std::find(lines.begin(), lines.end(), "player learns " + move);
    ASSERT_NE(learns, lines.end()) << "the answer counted as given before the player learned of its move";
    EXPECT_LT(best - lines.begin(), learns - lines.begin()) << "the player learned of its move before the answer";
    // The opponent's reply continues the game on the same thread.
    game.push_back(move);
    std::string played = "startpos moves";
    for (const std::string& each : game) played += " " + each;
    game.push_back(someLegalMove(positionAfter(played)));
  }
}

}  // namespace
}  // namespace zuk::test

#include "game/computer_player.h"

#include "game/game_state.h"
#include "game_fixture.h"
#include "support/brute_force_moves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace zuk::game_playing {
namespace {

using state::SimpleState;

// An answer made from the move alone: nothing but the move is set.
void expectBareAnswer(const MoveWithComment& answer, Move move) {
  EXPECT_EQ(answer.move, move);
  EXPECT_EQ(answer.value, 0);
  EXPECT_TRUE(answer.moves.empty());
  EXPECT_EQ(answer.root_key, hash::HashKey());
  EXPECT_EQ(answer.node_count, 0u);
  EXPECT_EQ(answer.elapsed, 0.0);
  EXPECT_EQ(answer.root_limit, 0);
}

TEST(ResignPlayerTest, ResignsWhateverThePositionAndClock) {
  ResignPlayer player;
  const GameState game(SimpleState(state::HIRATE));
  const MoveClock clocks[] = {{0, 0, 0, 0}, {1500000, 30000, 10000, 0}, {-1, -1, -1, -1}, {0, 0, 0, 5000}};
  for (const MoveClock& c : clocks) expectBareAnswer(player.selectBestMove(game, c), MOVE_INVALID);
}

TEST(RandomPlayerTest, ResignsWhenCheckmated) {
  // White's king on 1a is mated by the gold on 1b, defended by the lance behind it.
  const GameState game(test::stateFromSfen("8k/8G/8L/9/9/9/9/9/K8 w - 1"));
  ASSERT_TRUE(test::bruteForceLegalMoves(game.state()).empty());
  RandomPlayer player;
  expectBareAnswer(player.selectBestMove(game, MoveClock{0, 0, 0}), MOVE_INVALID);
}

TEST(RandomPlayerTest, PlaysTheOnlyLegalMove) {
  // White's king on 1a, in check from the rook on 1i, can only step to 2a (the pawn on 2c
  // covers 2b).
  const GameState game(test::stateFromSfen("8k/9/7P1/9/9/9/9/9/K7R w - 1"));
  const std::vector<Move> legal = test::bruteForceLegalMoves(game.state());
  ASSERT_EQ(legal.size(), 1u);
  RandomPlayer player;
  for (int i = 0; i < 5; ++i) expectBareAnswer(player.selectBestMove(game, MoveClock{0, 0, 0}), legal[0]);
}

TEST(RandomPlayerTest, DrawsLegalMovesAndNotAlwaysTheSame) {
  GameState game(SimpleState(state::HIRATE));
  RandomPlayer player;
  std::set<int> seen;
  for (int ply = 0; ply < 60; ++ply) {
    const std::vector<Move> legal = test::bruteForceLegalMoves(game.state());
    const MoveWithComment answer = player.selectBestMove(game, MoveClock{0, 0, 0});
    if (legal.empty()) {
      EXPECT_EQ(answer.move, MOVE_INVALID);
      break;
    }
    ASSERT_NE(std::find(legal.begin(), legal.end(), answer.move), legal.end());
    if (ply == 0) seen.insert(answer.move.intValue());
    game.pushMove(answer.move);
  }
  // Thirty opening moves: twenty draws that all hit one of them would mean no randomness.
  const GameState start(SimpleState(state::HIRATE));
  for (int i = 0; i < 20; ++i) seen.insert(player.selectBestMove(start, MoveClock{0, 0, 0}).move.intValue());
  EXPECT_GT(seen.size(), 1u);
}

TEST(RandomPlayerTest, PlayersOnSeveralThreadsDrawLegalMoves) {
  const GameState game(SimpleState(state::HIRATE));
  const std::vector<Move> legal = test::bruteForceLegalMoves(game.state());
  std::vector<std::thread> threads;
  std::vector<int> illegal(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      // Each thread has its own player and game; only the generator is shared.
      const GameState own(SimpleState(state::HIRATE));
      RandomPlayer player;
      for (int i = 0; i < 200; ++i) {
        const Move move = player.selectBestMove(own, MoveClock{0, 0, 0}).move;
        if (std::find(legal.begin(), legal.end(), move) == legal.end()) ++illegal[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(illegal[t], 0) << t;
}

TEST(ComputerPlayerTest, InterfaceDefaultsAndClones) {
  RandomPlayer random;
  ResignPlayer resign;
  ComputerPlayer* players[] = {&random, &resign};
  const GameState game(SimpleState(state::HIRATE));
  for (ComputerPlayer* player : players) {
    EXPECT_FALSE(player->speculativeSearchAllowed());
    player->allowSpeculativeSearch(true);
    EXPECT_TRUE(player->speculativeSearchAllowed());
    EXPECT_TRUE(player->stopSearchNow());
    EXPECT_TRUE(player->isReasonableMove(game, MOVE_INVALID, 0));
    player->setInitialState(SimpleState(state::HIRATE));
    // Unpaired pops are harmless to players that keep no game.
    player->popMove();
    player->pushMove(test::usiMove(game, "7g7f"));

    const std::unique_ptr<ComputerPlayer> copy = player->clone();
    EXPECT_FALSE(copy->speculativeSearchAllowed());
    EXPECT_EQ(typeid(*copy), typeid(*player));
    player->allowSpeculativeSearch(false);
    EXPECT_FALSE(player->speculativeSearchAllowed());
  }
}

}  // namespace
}  // namespace zuk::game_playing

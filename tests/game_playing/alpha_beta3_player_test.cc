#include "game_playing/alpha_beta3_player.h"

#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "game/game_fixture.h"
#include "game/game_state.h"
#include "game_playing/alpha_beta2_player.h"
#include "rating/standard_set_fixture.h"
#include "search/search_timer.h"
#include "search/simple_hash_table.h"
#include "state/num_effect_state.h"
#include "support/brute_force_moves.h"
#include "support/learned_piece_values.h"
#include "support/mate_reference.h"
#include "support/temporary_directory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zuk::game_playing {
// Named: the test programs build their files in one unit.
namespace alpha_beta3_player_test {
namespace {

using namespace std::chrono_literals;

// A pawn of the learned data below: the classic 128 at progress maximum 32, times 16.
constexpr int PAWN_VALUE = 2048;
// A limit the searcher never reaches: only a stop or a time limit ends such a search.
constexpr int UNREACHABLE_DEPTH = 100000;

void unloadLearnedData() {
  test::clearLearnedPieceValues();
  eval::ml::OpenMidEndingEval::resetForTesting();
}

// The player's protected pawn value, reached for the test.
class PlayerUnderTest : public AlphaBeta3OpenMidEndingEvalPlayer {
 public:
  using AlphaBeta3OpenMidEndingEvalPlayer::signedPawnValue;
};

bool isLegal(const GameState& game, Move move) { return test::isReferenceLegal(game.state(), move); }

// Loaded learned data: a weight file of zeros (which makes the evaluation ready), then the
// classic piece values and a progress maximum of 32 in place of its piece block.
class AlphaBeta3PlayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::loadNeutralStandardInstance();
    directory_ = new test::TemporaryDirectory;
    std::string zeros;
    zeros.reserve(2 * eval::ml::OpenMidEndingEval::FILE_INTEGERS);
    for (int i = 0; i < eval::ml::OpenMidEndingEval::FILE_INTEGERS; ++i) zeros += "0\n";
    const std::string path = directory_->file("eval.txt");
    test::writeFile(path, zeros);
    eval::ml::OpenMidEndingEval::resetForTesting();
    ASSERT_TRUE(eval::ml::OpenMidEndingEval::load(path));
    test::setLearnedPieceValues(*directory_, test::classicPieceWeights(), 32);
    ASSERT_TRUE(eval::ml::OpenMidEndingEval::initialized());
  }
  static void TearDownTestSuite() {
    unloadLearnedData();
    delete directory_;
    directory_ = nullptr;
  }

  // A search running on its own thread, stopped by the test.
  static std::future<MoveWithComment> searchInBackground(AlphaBeta3OpenMidEndingEvalPlayer& player,
                                                         const GameState& game) {
    auto future = std::async(std::launch::async, [&player, &game] {
      return player.selectBestMove(game, MoveClock{0, 0, 3600000});
    });
    while (!player.searchInProgress() && future.wait_for(1ms) != std::future_status::ready) {}
    return future;
  }
  // Whether the search answered within 30 seconds; stops it again when it did not.
  static bool endsSoon(AlphaBeta3OpenMidEndingEvalPlayer& player, std::future<MoveWithComment>& future) {
    if (future.wait_for(30s) == std::future_status::ready) return true;
    while (future.wait_for(100ms) != std::future_status::ready) player.stopSearchNow();
    return false;
  }

 private:
  static inline test::TemporaryDirectory* directory_ = nullptr;
};

TEST_F(AlphaBeta3PlayerTest, PawnValueIsHalfTheLearnedCaptureValueSignedByTheMover) {
  const PlayerUnderTest player;
  EXPECT_EQ(player.signedPawnValue(state::NumEffectState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"))),
            PAWN_VALUE);
  EXPECT_EQ(player.signedPawnValue(state::NumEffectState(test::stateFromSfen("4k4/9/9/9/9/9/9/9/4K4 w - 1"))),
            -PAWN_VALUE);
}

TEST_F(AlphaBeta3PlayerTest, CloneIsAnAlphaBeta3Player) {
  AlphaBeta3OpenMidEndingEvalPlayer player;
  player.setDepthLimit(300, 100, 100);
  const std::unique_ptr<ComputerPlayer> copy = player.clone();
  const auto* clone = dynamic_cast<const AlphaBeta3OpenMidEndingEvalPlayer*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->config().depthLimit, 300);
}

TEST_F(AlphaBeta3PlayerTest, EveryMoveIsReasonableAndTheTableIsPrimed) {
  AlphaBeta3OpenMidEndingEvalPlayer player;
  const GameState game(test::stateFromSfen("startpos"));
  EXPECT_TRUE(player.isReasonableMove(game, test::usiMove(game, "7g7f"), 0));
  EXPECT_TRUE(player.isReasonableMove(game, test::usiMove(game, "1g1f"), 1000));
  EXPECT_NE(player.table(), nullptr);
}

// The free rook is taken whatever the player's skip list, multi-PV width or the game's history
// say; the result carries only the move, and is saved.
TEST_F(AlphaBeta3PlayerTest, SearchAnswersTheMoveAloneWhateverTheIgnoredSettings) {
  const std::string sfen = "4k4/9/9/9/4r4/9/9/4R4/4K4 b - 1";
  struct Case {
    const char* name;
    bool skipTheBest;
    int multiPVWidth;
    bool withHistory;
  };
  const Case cases[] = {
      {"plain", false, 0, false},
      {"skip list", true, 0, false},
      {"multi-PV width", false, 500, false},
      {"history", false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The history case comes back to the position by two king moves of each side.
    GameState game(test::stateFromSfen(sfen));
    if (c.withHistory)
      for (const char* played : {"5i4i", "5a4a", "4i5i", "4a5a"}) game.pushMove(test::usiMove(game, played));
    AlphaBeta3OpenMidEndingEvalPlayer player;
    player.setDepthLimit(300, 100, 100);
    player.setMultiPVWidth(c.multiPVWidth);
    move_generation::MoveVector skipped;
    if (c.skipTheBest) skipped.push_back(test::usiMove(game, "5h5e"));
    player.setExcludedRootMoves(&skipped);
    const MoveWithComment result = player.search(game, TimeLimits{});
    EXPECT_EQ(record::usi::moveToStr(result.move), "5h5e");
    EXPECT_EQ(result.value, 0);
    EXPECT_TRUE(result.moves.empty());
    EXPECT_EQ(player.savedResults()[static_cast<std::size_t>(game.moveStack().size() % 8)].move, result.move);
    EXPECT_FALSE(player.searchInProgress());
  }
}

TEST_F(AlphaBeta3PlayerTest, StopEndsARunningSearchWithALegalMove) {
  AlphaBeta3OpenMidEndingEvalPlayer player;
  player.setDepthLimit(UNREACHABLE_DEPTH, 100, 100);
  const GameState game(test::stateFromSfen("startpos"));
  auto future = searchInBackground(player, game);
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(player.stopSearchNow());
  ASSERT_TRUE(endsSoon(player, future));
  EXPECT_TRUE(isLegal(game, future.get().move));
}

// One search runs at a time in the process: the second player's search starts only after the
// first one ended, and a stop that reached it while it waited still ends it once it runs.
TEST_F(AlphaBeta3PlayerTest, SearchesOfTwoThreadsRunOneAfterTheOther) {
  AlphaBeta3OpenMidEndingEvalPlayer first;
  AlphaBeta3OpenMidEndingEvalPlayer second;
  first.setDepthLimit(UNREACHABLE_DEPTH, 100, 100);
  second.setDepthLimit(UNREACHABLE_DEPTH, 100, 100);
  const GameState firstGame(test::stateFromSfen("startpos"));
  const GameState secondGame(test::stateFromSfen("4k4/9/9/9/4r4/9/9/4R4/4K4 b - 1"));
  auto firstSearch = searchInBackground(first, firstGame);
  std::this_thread::sleep_for(200ms);
  auto secondSearch = searchInBackground(second, secondGame);
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(second.stopSearchNow());
  std::this_thread::sleep_for(100ms);
  const std::int64_t firstStopped = search::searchClockNow();
  EXPECT_TRUE(first.stopSearchNow());
  ASSERT_TRUE(endsSoon(first, firstSearch));
  ASSERT_TRUE(endsSoon(second, secondSearch));
  EXPECT_GE(second.searchStartTime(), firstStopped);
  EXPECT_TRUE(isLegal(firstGame, firstSearch.get().move));
  EXPECT_TRUE(isLegal(secondGame, secondSearch.get().move));
}

// The searcher itself reads only the standard time: the player ends the search by the maximum,
// also when the standard time is unset or beyond it.
TEST_F(AlphaBeta3PlayerTest, SearchEndsByTheMaximumTime) {
  struct Case {
    const char* name;
    TimeLimits limits;
  };
  const Case cases[] = {
      {"no standard time", {TimeLimits::NO_LIMIT, 1000}},
      {"standard beyond the maximum", {60000, 1000}},
  };
  const GameState game(test::stateFromSfen("startpos"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlphaBeta3OpenMidEndingEvalPlayer player;
    player.setDepthLimit(UNREACHABLE_DEPTH, 100, 100);
    auto future = std::async(std::launch::async, [&] { return player.search(game, c.limits); });
    ASSERT_TRUE(endsSoon(player, future));
    EXPECT_TRUE(isLegal(game, future.get().move));
  }
}

// The clock of the search timers, set by hand.
std::atomic<std::int64_t> frozenNow{0};
std::int64_t frozenClock() { return frozenNow.load(); }

// The time a search waits for another player's search counts against its clock: when its
// maximum passed while it waited, it ends as soon as it runs, though its own clock starts then.
TEST_F(AlphaBeta3PlayerTest, WaitingForAnotherSearchCountsAgainstTheClock) {
  frozenNow = 0;
  search::setTimerClockForTesting(&frozenClock);
  AlphaBeta3OpenMidEndingEvalPlayer first;
  AlphaBeta3OpenMidEndingEvalPlayer second;
  first.setDepthLimit(UNREACHABLE_DEPTH, 100, 100);
  second.setDepthLimit(UNREACHABLE_DEPTH, 100, 100);
  const GameState game(test::stateFromSfen("startpos"));
  auto firstSearch = searchInBackground(first, game);
  std::this_thread::sleep_for(200ms);
  auto secondSearch = std::async(std::launch::async, [&] { return second.search(game, {5000, 10000}); });
  std::this_thread::sleep_for(200ms);
  frozenNow = 20000;
  std::this_thread::sleep_for(100ms);
  first.stopSearchNow();
  const bool firstEnded = endsSoon(first, firstSearch);
  const bool secondEnded = endsSoon(second, secondSearch);
  search::setTimerClockForTesting(nullptr);
  ASSERT_TRUE(firstEnded);
  ASSERT_TRUE(secondEnded);
  EXPECT_TRUE(isLegal(game, secondSearch.get().move));
}

// Short games of the player against itself at a small fixed depth, every move legal; two
// positions lack a king, which the learned evaluation and the searcher must both bear.
TEST_F(AlphaBeta3PlayerTest, ShortSelfPlayGamesPlayOnlyLegalMoves) {
  const char* const starts[] = {
      "8k/9/7GP/9/9/9/9/9/K8 b RS 1", "3gk4/9/4P4/9/9/9/9/9/4K4 b GS 1",
      "k8/9/9/9/9/9/9/9/8K w rb 1",   "ln5kl/6g2/p1ppp1np1/5pp1p/9/2P1P1P2/PP1P1P2P/2G6/LN3K1NL b RBGSrbgs2p 1",
      "4k4/9/9/9/9/9/9/9/9 w 2R 1",   "9/9/9/4p4/9/9/9/9/4K4 b P 1",
  };
  constexpr int PLIES = 8;
  for (const char* start : starts) {
    SCOPED_TRACE(start);
    GameState game(test::stateFromSfen(start));
    AlphaBeta3OpenMidEndingEvalPlayer player;
    player.setDepthLimit(200, 100, 100);
    for (int ply = 0; ply < PLIES && !test::referenceLegalMoves(game.state()).empty(); ++ply) {
      const Move move = player.selectBestMove(game, MoveClock{0, 0, 60000}).move;
      ASSERT_TRUE(isLegal(game, move)) << "ply " << ply << ": " << record::usi::moveToStr(move);
      game.pushMove(move);
      player.pushMove(move);
    }
  }
}

// The entering-king declaration as the rules state it, read off the board here so that the
// players' own test is not what an answer is checked with: the mover's king in the three far
// ranks and not in check, at least ten more of its pieces there, and 28 points for BLACK or 27
// for WHITE, a rook or bishop (promoted or not) counting 5 and any other piece 1, on those
// ranks or in hand.
bool declarationAllowed(const state::SimpleState& s) {
  const Player p = s.turn();
  const auto inFarRanks = [p](int y) { return p == BLACK ? y <= 3 : y >= 7; };
  const auto points = [](Ptype t) { return unpromote(t) == ROOK || unpromote(t) == BISHOP ? 5 : 1; };
  bool kingThere = false;
  int pieces = 0;
  int total = 0;
  for (int x = 1; x <= 9; ++x)
    for (int y = 1; y <= 9; ++y) {
      const Piece piece = s.boardWord(Position(x, y));
      if (!piece.isPlayerPiece(p) || !inFarRanks(y)) continue;
      if (piece.ptype() == KING) {
        kingThere = true;
      } else {
        ++pieces;
        total += points(piece.ptype());
      }
    }
  for (const Ptype t : {PAWN, LANCE, KNIGHT, SILVER, GOLD, BISHOP, ROOK}) total += points(t) * s.handCount(p, t);
  return kingThere && !test::isKingAttacked(s, p) && pieces >= 10 && total >= (p == BLACK ? 28 : 27);
}

// Games of this player against the AlphaBeta2 player on the same learned data at a small depth,
// from a few starts with either player moving first, up to a cap: every answer is a legal move,
// or a declaration where the rules allow one, and each game ends by mate, repetition,
// declaration or the cap.
TEST_F(AlphaBeta3PlayerTest, ShortGamesAgainstTheAlphaBeta2Player) {
  struct Case {
    const char* start;
    // The ending expected from this start, empty for any proper one.
    std::string ending;
    int plies;
  };
  const Case cases[] = {
      // A gold drop mates at once.
      {"4k4/9/4P4/9/9/9/9/9/4K4 b G 1", "mate", 1},
      // WHITE's bare king moves, then BLACK's entered king declares.
      {"3G1G3/4K4/PPPPPPPPP/9/9/9/9/9/8k w 2R2B 1", "declaration", 2},
      // An opening: quiet moves up to the cap, or a repetition.
      {"startpos", "", 0},
  };
  constexpr int CAP = 30;
  for (const Case& c : cases) {
    for (const bool alphaBeta3First : {true, false}) {
      SCOPED_TRACE(std::string(c.start) + (alphaBeta3First ? ", AlphaBeta3 first" : ", AlphaBeta2 first"));
      AlphaBeta3OpenMidEndingEvalPlayer alphaBeta3;
      AlphaBeta2OpenMidEndingEvalPlayer alphaBeta2;
      alphaBeta3.setDepthLimit(200, 100, 100);
      alphaBeta2.setDepthLimit(200, 200, 200);
      SearchPlayer* const players[] = {&alphaBeta3, &alphaBeta2};
      GameState game(test::stateFromSfen(c.start));
      std::string ending = "cap";
      int ply = 0;
      for (; ply < CAP; ++ply) {
        const state::SimpleState& position = game.state();
        if (!test::hasLegalMove(position)) {
          ending = test::isKingAttacked(position, position.turn()) ? "mate" : "no legal move";
          break;
        }
        SearchPlayer& mover = *players[(ply % 2 == 0) == alphaBeta3First ? 0 : 1];
        const Move move = mover.selectBestMove(game, MoveClock{0, 0, 60000}).move;
        if (move == MOVE_DECLARE_WIN) {
          ASSERT_TRUE(declarationAllowed(position)) << "ply " << ply << ": a declaration the rules refuse";
          ending = "declaration";
          ++ply;
          break;
        }
        ASSERT_TRUE(isLegal(game, move)) << "ply " << ply << ": " << record::usi::moveToStr(move);
        const Sennichite verdict = game.pushMove(move);
        alphaBeta3.pushMove(move);
        alphaBeta2.pushMove(move);
        if (!verdict.isNormal()) {
          ending = "repetition";
          ++ply;
          break;
        }
      }
      EXPECT_NE(ending, "no legal move");
      if (!c.ending.empty()) {
        EXPECT_EQ(ending, c.ending);
        EXPECT_EQ(ply, c.plies);
      }
    }
  }
}

class AlphaBeta3PlayerWithoutDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::loadNeutralStandardInstance();
    unloadLearnedData();
  }
  void TearDown() override { unloadLearnedData(); }
};

TEST_F(AlphaBeta3PlayerWithoutDataTest, SearchRefusesUntilTheLearnedDataIsLoaded) {
  AlphaBeta3OpenMidEndingEvalPlayer player;
  const GameState game(test::stateFromSfen("startpos"));
  try {
    player.search(game, TimeLimits{});
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "evaluation function not initialized");
  }
  EXPECT_NE(player.table(), nullptr);
  EXPECT_FALSE(player.searchInProgress());
}

}  // namespace
}  // namespace alpha_beta3_player_test
}  // namespace zuk::game_playing

// A run on the opponent's time that is given up costs the move nothing: the pondering player over
// a searcher double whose run searches exactly the opponent's move and ignores every stop request
// until the test lets it go. The player's clock advances a tick at every reading, so the clock
// alone decides when the wait gives up; the run is still held when the answer comes, so nothing
// on the way to the answer can have waited for it.
#include "game_playing/ponder_search_player.h"

#include "core/library_config.h"
#include "game/time_keeper.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_fixture.h"
#include "game_playing/ponder_search_all_moves.h"
#include "misc/line_output.h"
#include "record/usi.h"
#include "search/search_monitor.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zuk::game_playing::given_up_test {
namespace {

using test::FakeSearchPlayer;

// The player's clock advances this much at every reading.
constexpr std::int64_t TICK = 10;

class UsiOutput {
 public:
  UsiOutput() {
    LibraryConfig::setUsiMode(true);
    misc::captureOutputLinesForTesting(&text);
  }
  ~UsiOutput() {
    misc::captureOutputLinesForTesting(nullptr);
    LibraryConfig::setUsiMode(false);
  }
  UsiOutput(const UsiOutput&) = delete;
  UsiOutput& operator=(const UsiOutput&) = delete;

  // The last line that begins with "info" and holds a score.
  std::string lastScoredLine() const {
    std::istringstream lines(text);
    std::string line;
    std::string last;
    while (std::getline(lines, line))
      if (line.rfind("info", 0) == 0 && line.find(" score ") != std::string::npos) last = line;
    return last;
  }

  std::string text;
};

class PonderGivenUpTest : public ::testing::Test {
 protected:
  PonderGivenUpTest() {
    auto fake = std::make_unique<FakeSearchPlayer>(step());
    searcher = fake.get();
    // The own search may run 200 ms of a byoyomi of 400: a run on the opponent's move is waited for
    // all of it, so that the give-up leaves the own search no time by the clock arithmetic alone.
    searcher->setTimeMargin(200);
    player = std::make_unique<SpeculativeSearchPlayer>(BLACK, std::move(fake), [this] { return now += TICK; });
  }
  ~PonderGivenUpTest() override {
    release.open();
    player.reset();
  }

  FakeSearchPlayer::Step step() {
    return [this](search::SearchTimer& timer, FakeSearchPlayer::SearchRun& run, MoveWithComment&) -> Move {
      if (std::this_thread::get_id() == testThread) {
        ownSearches.push_back(run.limits);
        return ownAnswer;
      }
      if (test::SearchScript::isGeneratorSearch(run.limits)) return MOVE_INVALID;
      if (showsLine) {
        search::ShownLine line;
        line.depth = 3;
        line.nodes = 1234;
        line.score = ShownScore{250, 0};
        line.current = runLine[0];
        line.first = runLine.data();
        line.last = runLine.data() + runLine.size();
        for (const auto& monitor : timer.common->monitors) monitor->showPV(line);
      }
      searching.open();
      release.waitOpen();
      return runLine[0];
    };
  }

  // The engine's gold move starts the run; the opponent plays the move the run searches.
  void playUntilTheRunSearchesTheOpponentsMove() {
    player->allowSpeculativeSearch(true);
    player->selectBestMove(game, MoveClock{0, 0, 400});
    const Move own = test::csaMove(game, "+3433KI");
    game.pushMove(own);
    player->pushMove(own);
    ASSERT_TRUE(searching.waitOpen());
    const Move opponent = player->model().current()->currentMove();
    ASSERT_TRUE(opponent.isNormal());
    game.pushMove(opponent);
    player->pushMove(opponent);
    ownSearches.clear();
  }

  GameState game{test::stateFromSfen(test::BEFORE_TWO_REPLIES_SFEN)};
  std::int64_t now = 1000000;
  const std::thread::id testThread = std::this_thread::get_id();
  bool showsLine = false;
  // The run's line for the reply: the king's step, then either of WHITE's king moves back.
  std::vector<Move> runLine{test::csaMove(game, "+9998OU"), test::csaMove(game, "-1112OU")};
  Move ownAnswer = test::csaMove(game, "+9988OU");
  std::vector<TimeLimits> ownSearches;
  test::Gate searching;
  test::Gate release;
  FakeSearchPlayer* searcher = nullptr;
  std::unique_ptr<SpeculativeSearchPlayer> player;
  test::StillSearchClock searchClock;
};

// The run showed a line for the opponent's move before it was given up: the answer is that line's
// move, and its scored "info" line, beginning with the answer, is the last one the GUI reads before
// it (a run silent until the opponent moved showed it on the error stream alone).
TEST_F(PonderGivenUpTest, AnAnswerFromTheRunsLineCarriesThatLineScored) {
  showsLine = true;
  test::StderrCapture quiet;
  playUntilTheRunSearchesTheOpponentsMove();
  UsiOutput output;
  const MoveWithComment answer = player->selectBestMove(game, MoveClock{0, 0, 400});
  ASSERT_EQ(answer.move, runLine[0]);
  EXPECT_EQ(answer.moves, runLine);
  EXPECT_TRUE(ownSearches.empty());
  const std::string line = output.lastScoredLine();
  EXPECT_EQ(line.rfind("info depth 3 ", 0), 0u) << output.text;
  EXPECT_NE(line.find(" score cp 250 "), std::string::npos) << line;
  EXPECT_NE(line.find(" pv " + record::usi::moveToStr(runLine[0]) + " " + record::usi::moveToStr(runLine[1])),
            std::string::npos)
      << line;
  EXPECT_EQ(player->model().setAsideRuns(), 1u);
}

// The run showed nothing for the opponent's move: the own search starts at once beside the held
// run, on what is left of the byoyomi, and the answer comes from it rather than from a one-ply look,
// although the wait took the whole time the clock arithmetic gave the search.
TEST_F(PonderGivenUpTest, WithoutALineTheOwnSearchAnswersWhileTheRunIsHeld) {
  test::StderrCapture capture;
  playUntilTheRunSearchesTheOpponentsMove();
  const MoveWithComment answer = player->selectBestMove(game, MoveClock{0, 0, 400});
  EXPECT_NE(capture.text().find("the run is slow to stop\n"), std::string::npos) << capture.text();
  ASSERT_EQ(ownSearches.size(), 1u) << "the own search ran";
  EXPECT_GT(ownSearches.back().maximum, 0);
  EXPECT_LE(ownSearches.back().maximum, SHORT_SEARCH_MILLISECONDS);
  EXPECT_EQ(answer.move, ownAnswer);
  EXPECT_EQ(player->model().setAsideRuns(), 1u);
}

}  // namespace
}  // namespace zuk::game_playing::given_up_test

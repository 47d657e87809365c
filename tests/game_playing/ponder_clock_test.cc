// Thinking on the opponent's time never costs the move's own time: the pondering
// player's answer over a searcher double whose runs are slow to stop (a reply search ignores every
// stop request until the test lets it end) and slow to tear down (a copy's destruction waits until
// the test lets it go), on a clock handed in that advances 20 ms at every reading. The passes of
// the wait sleep a millisecond at most, so the handed clock alone decides when the player gives up:
// no assertion reads the wall clock.
//
// One row per state of the runs at the move request: a run searching the opponent's actual move,
// a run searching another prediction, a reply stored earlier while its run searches on, and two
// runs set aside; each state once answered on the clock and once with a stop (the GUI's "stop",
// and the stop that "quit" delivers) that comes as the wait begins. Each row asserts the answer
// within the give-up point (or, after a stop, within the stop grace), its own search with a
// positive limit where the player searched itself, no teardown of any run before the answer, and
// the exit: the player handed to the background deletion thread returns at once, however slow its
// runs are to end, and every run is joined and torn down there once they end.
#include "game_playing/ponder_search_player.h"

#include "game/time_keeper.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_fixture.h"
#include "game_playing/ponder_search_all_moves.h"
#include "misc/non_block_delete.h"
#include "move_generation/all_moves.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;

// BLACK's king on 9i and a gold on 5e, WHITE's king on 1a: the engine moves its gold up and down,
// and its king's step to 9h is a legal reply to any of WHITE's moves.
const char* const KINGS_SFEN = "8k/9/9/9/4G4/9/9/9/K8 b - 1";
// The clock's step at every reading, in milliseconds.
constexpr std::int64_t TICK = 20;
// What the answer may take past its due point: the dozen readings of the clock on the way there
// and out (each a tick), far below the give-up points that a wait without its bound would pass.
constexpr std::int64_t SLACK = 12 * TICK;
// Guards against a test that would hang: real seconds, never reached when the code is right.
constexpr auto GUARD = std::chrono::seconds(20);

// What the player and all the copies of its searcher share.
struct RunScript {
  // Reply searches of the copies past the first `quickReplies` end only once this opens.
  test::Gate stopRelease;
  // The copies' destruction ends only once this opens.
  test::Gate teardownRelease;
  int quickReplies = 0;
  std::mutex mutex;
  std::condition_variable changed;
  int replySearches = 0;
  int blocked = 0;
  std::atomic<bool> answered{false};
  std::atomic<int> copies{0};
  std::atomic<int> teardowns{0};
  std::atomic<int> teardownsBeforeAnswer{0};
  // The limits of every search of the player's own searcher.
  std::vector<TimeLimits> ownSearches;

  // Waits until `n` slow reply searches are blocked at once.
  bool waitBlocked(int n) {
    std::unique_lock<std::mutex> lock(mutex);
    return changed.wait_for(lock, GUARD, [&] { return blocked >= n; });
  }
};

// The searcher double: the original is the player's own searcher, its copies search in the runs.
class SlowRunPlayer : public FakeSearchPlayer {
 public:
  explicit SlowRunPlayer(std::shared_ptr<RunScript> script) : script_(std::move(script)) { step = makeStep(); }
  SlowRunPlayer(const SlowRunPlayer& other) : FakeSearchPlayer(other), script_(other.script_), copy_(true) {
    step = makeStep();
    ++script_->copies;
  }
  ~SlowRunPlayer() override {
    if (!copy_) return;
    if (!script_->answered.load()) ++script_->teardownsBeforeAnswer;
    script_->teardownRelease.waitOpen(GUARD);
    ++script_->teardowns;
  }
  std::unique_ptr<ComputerPlayer> clone() const override { return std::make_unique<SlowRunPlayer>(*this); }

 private:
  Step makeStep() {
    std::shared_ptr<RunScript> script = script_;
    const bool copy = copy_;
    return [script, copy](search::SearchTimer&, SearchRun& run, MoveWithComment& result) -> Move {
      if (!copy) {
        std::lock_guard<std::mutex> guard(script->mutex);
        script->ownSearches.push_back(run.limits);
        return MOVE_INVALID;
      }
      if (test::SearchScript::isGeneratorSearch(run.limits)) return MOVE_INVALID;
      result.value = 55;
      bool slow;
      {
        std::lock_guard<std::mutex> guard(script->mutex);
        slow = ++script->replySearches > script->quickReplies;
        if (slow) ++script->blocked;
        script->changed.notify_all();
      }
      if (slow) {
        // Slow to stop: every stop request is ignored until the test lets the search end.
        script->stopRelease.waitOpen(GUARD);
        std::lock_guard<std::mutex> guard(script->mutex);
        --script->blocked;
      }
      // BLACK's king steps up: the reply to any of WHITE's king moves.
      return Move(Position(9, 9), Position(9, 8), KING, PTYPE_EMPTY, false, BLACK);
    };
  }

  std::shared_ptr<RunScript> script_;
  bool copy_ = false;
};

// A clock that advances at every reading.
struct TickingClock {
  std::shared_ptr<std::atomic<std::int64_t>> now = std::make_shared<std::atomic<std::int64_t>>(1000000);
  std::int64_t read() const { return now->fetch_add(TICK) + TICK; }
  SpeculativeSearchPlayer::Clock clock() const {
    auto t = now;
    return [t] { return t->fetch_add(TICK) + TICK; };
  }
};

enum class State { ON_THE_ACTUAL_MOVE, ON_ANOTHER_PREDICTION, REPLY_STORED_EARLIER, TWO_SET_ASIDE };

struct Row {
  const char* name;
  State state;
  // A stop comes as the wait begins.
  bool stopped;
  // Milliseconds from the request: the give-up point (expected), and the latest answer.
  std::int64_t giveUp;
  std::int64_t answerBy;
  // Whether the player searches for itself (else the run's reply is the answer).
  bool ownSearch;
};

class PonderClockTest : public ::testing::TestWithParam<Row> {
 protected:
  PonderClockTest() {
    auto own = std::make_unique<SlowRunPlayer>(script);
    searcher = own.get();
    // The engine's margin: byoyomi 3 s leaves the own search 2.5 s.
    searcher->setTimeMargin(500);
    player = std::make_unique<SpeculativeSearchPlayer>(BLACK, std::move(own), ticking.clock());
    player->allowSpeculativeSearch(true);
    player->model().setWaitPeriods({std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
  }

  ~PonderClockTest() override {
    // Whatever a failed row left behind ends, so that no thread outlives the script it reads.
    script->stopRelease.open();
    script->teardownRelease.open();
  }

  // The engine's gold from rank `from` to rank `to` on file 5.
  static Move goldMove(int from, int to) {
    return Move(Position(5, from), Position(5, to), GOLD, PTYPE_EMPTY, false, BLACK);
  }

  // A legal move of the side to move other than `avoid`.
  static Move otherLegalMove(const GameState& on, Move avoid) {
    move_generation::MoveVector legal;
    move_generation::generateLegalMoves(on.state(), legal);
    for (Move m : legal)
      if (m != avoid) return m;
    return MOVE_INVALID;
  }

  // The engine (BLACK) plays its own move, which starts a run; whether a run started.
  bool playOwnMove(Move own) {
    game.pushMove(own);
    player->pushMove(own);
    return player->model().current() != nullptr;
  }

  void playOpponent(Move reply) {
    game.pushMove(reply);
    player->pushMove(reply);
  }

  MoveWithComment request(std::int64_t& took) {
    const std::int64_t start = ticking.read();
    const MoveWithComment answer = player->selectBestMove(game, clock);
    took = ticking.read() - start;
    script->answered = true;
    return answer;
  }

  // The exit: the player goes to the background deletion thread, its runs asked to stop; this
  // returns at once, with every run still unjoined and no table torn down.
  void exitAndCheckTheTeardown() {
    const int copies = script->copies.load();
    player->allowSpeculativeSearch(false);
    misc::NonBlockDelete::resetInBackground(std::move(player));
    EXPECT_EQ(script->teardowns.load(), 0) << "nothing is torn down on the way out";
    script->stopRelease.open();
    script->teardownRelease.open();
    const auto until = std::chrono::steady_clock::now() + GUARD;
    while (script->teardowns.load() < copies && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(script->teardowns.load(), copies) << "every run is joined and torn down in the background";
    EXPECT_EQ(script->teardownsBeforeAnswer.load(), 0) << "no run was torn down before the answer";
  }

  std::shared_ptr<RunScript> script = std::make_shared<RunScript>();
  TickingClock ticking;
  SlowRunPlayer* searcher = nullptr;
  std::unique_ptr<SpeculativeSearchPlayer> player;
  GameState game{test::stateFromSfen(KINGS_SFEN)};
  const MoveClock clock{0, 0, 3000};
  test::StillSearchClock searchClock;
};

TEST_P(PonderClockTest, TheAnswerComesInTimeAndNothingWaitsForARunsEnd) {
  const Row& row = GetParam();
  test::StderrCapture quiet;
  if (row.state == State::REPLY_STORED_EARLIER) script->quickReplies = 1;
  std::int64_t took = 0;
  // The first request: no run yet, the game is saved for the next one.
  player->selectBestMove(game, clock);

  int setAsideBefore = 0;
  if (row.state == State::TWO_SET_ASIDE) {
    // Two cycles whose runs search another prediction, are given up and set aside.
    for (int cycle = 0; cycle < 2; ++cycle) {
      ASSERT_TRUE(playOwnMove(cycle == 0 ? goldMove(5, 4) : goldMove(4, 5)));
      ASSERT_TRUE(script->waitBlocked(cycle + 1));
      playOpponent(otherLegalMove(game, player->model().current()->currentMove()));
      player->selectBestMove(game, clock);
      ASSERT_EQ(player->model().setAsideRuns(), static_cast<std::size_t>(cycle + 1));
    }
    setAsideBefore = 2;
    // The bound: no third run while two still end.
    EXPECT_FALSE(playOwnMove(goldMove(5, 4)));
    playOpponent(otherLegalMove(game, MOVE_INVALID));
  } else {
    ASSERT_TRUE(playOwnMove(goldMove(5, 4)));
    ASSERT_TRUE(script->waitBlocked(1));
    const Move searched = player->model().current()->currentMove();
    ASSERT_TRUE(searched.isNormal());
    if (row.state == State::ON_THE_ACTUAL_MOVE) {
      playOpponent(searched);
    } else if (row.state == State::ON_ANOTHER_PREDICTION) {
      playOpponent(otherLegalMove(game, searched));
    } else {
      // The first prediction's reply is stored; the run searches the second one.
      ASSERT_EQ(player->model().results().size(), 1u);
      move_generation::MoveVector legal;
      move_generation::generateLegalMoves(game.state(), legal);
      const auto stored = std::find_if(legal.begin(), legal.end(),
                                       [&](Move m) { return player->model().results().find(m) != nullptr; });
      ASSERT_NE(stored, legal.end());
      ASSERT_NE(*stored, searched);
      playOpponent(*stored);
    }
  }

  // Where the give-up point lies for this state, from the limits the wait uses.
  const TimeLimits waited =
      row.state == State::ON_THE_ACTUAL_MOVE ? player->assignTime(game, clock) : TimeLimits{0, 0};
  EXPECT_EQ(SpeculativeSearchPlayer::giveUpMilliseconds(searcher->assignTime(game, clock).maximum, waited), row.giveUp);

  const std::size_t ownBefore = script->ownSearches.size();
  if (row.stopped) {
    player->clearStopRequest();
    player->stopSearchNow();
  }
  const MoveWithComment answer = request(took);
  EXPECT_LE(took, row.answerBy + SLACK) << "the answer came " << took << " ms after the request";
  EXPECT_TRUE(answer.move.isNormal());
  EXPECT_EQ(script->teardownsBeforeAnswer.load(), 0);
  if (row.ownSearch) {
    ASSERT_EQ(script->ownSearches.size(), ownBefore + 1);
    EXPECT_GT(script->ownSearches.back().maximum, 0) << "the own search had time left";
  } else {
    EXPECT_EQ(script->ownSearches.size(), ownBefore);
  }
  if (row.state == State::REPLY_STORED_EARLIER && !row.stopped) {
    EXPECT_EQ(answer.value, 55);
  }
  // A run not ended is set aside, and the bound holds.
  EXPECT_LE(player->model().setAsideRuns(), SpeculativeAllMoves::MAX_SET_ASIDE_RUNS);
  EXPECT_EQ(player->model().setAsideRuns(), static_cast<std::size_t>(std::max(setAsideBefore, 1)));

  if (row.state == State::TWO_SET_ASIDE && !row.stopped) {
    // Once the runs set aside have ended they are joined, and the next own move starts a run
    // again; their tables go on the background thread, after every answer.
    script->stopRelease.open();
    const auto until = std::chrono::steady_clock::now() + GUARD;
    while (player->model().setAsideRuns() > 0 && std::chrono::steady_clock::now() < until) {
      player->model().clearWithin(std::chrono::milliseconds(0));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(player->model().setAsideRuns(), 0u) << "the runs set aside are joined once they have ended";
    EXPECT_TRUE(playOwnMove(goldMove(4, 5))) << "a run starts again";
  }
  exitAndCheckTheTeardown();
}

// Byoyomi 3 s, margin 500 ms: the own search may run 2.5 s. A run on the actual move is waited
// for 2 s (the wait's limits keep 500 ms back), a run on anything else not at all, so the player
// gives up at 2,250 and at 1,250 ms at the latest; a run with nothing to give is not waited for, one
// with a reply in hand no longer than the stop grace, and after a stop nothing is.
const Row ROWS[] = {
    {"OnTheActualMove", State::ON_THE_ACTUAL_MOVE, false, 2250, 2250, true},
    {"OnAnotherPrediction", State::ON_ANOTHER_PREDICTION, false, 1250, 0, true},
    {"ReplyStoredEarlier", State::REPLY_STORED_EARLIER, false, 1250, PONDER_STOP_GRACE_MS, false},
    {"TwoSetAside", State::TWO_SET_ASIDE, false, 1250, 0, true},
    {"QuitOnTheActualMove", State::ON_THE_ACTUAL_MOVE, true, 2250, PONDER_STOP_GRACE_MS, false},
    {"QuitOnAnotherPrediction", State::ON_ANOTHER_PREDICTION, true, 1250, 0, false},
    {"QuitReplyStoredEarlier", State::REPLY_STORED_EARLIER, true, 1250, PONDER_STOP_GRACE_MS, false},
    {"QuitTwoSetAside", State::TWO_SET_ASIDE, true, 1250, 0, false},
};

INSTANTIATE_TEST_SUITE_P(States, PonderClockTest, ::testing::ValuesIn(ROWS),
                         [](const ::testing::TestParamInfo<Row>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace zuk::game_playing

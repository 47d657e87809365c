#include "core/library_config.h"
#include "core/platform.h"
#include "game/time_keeper.h"
#include "game_playing/ponder_all_moves.h"
#include "game_playing/ponder_fixture.h"
#include "game_playing/ponder_search_all_moves.h"
#include "misc/line_output.h"
#include "search/search_monitor.h"
#include "search/search_timer.h"
#include "search/simple_hash_table.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;
using SearchAllMoves = SpeculativeAllMoves::SearchAllMoves;

// The same position with BLACK to move: the king on 9i has 9h and 8i, the gold on 7g covers 8h.
const char* const TWO_BLACK_REPLIES_SFEN = "8k/9/9/9/9/9/2g6/9/K8 b - 1";

// A fake search player whose copies count every stop request they get, in one shared counter.
class StopCountingPlayer : public FakeSearchPlayer {
 public:
  StopCountingPlayer(std::shared_ptr<std::atomic<int>> stops, Step searchStep)
      : FakeSearchPlayer(std::move(searchStep)), stops_(std::move(stops)) {}
  std::unique_ptr<ComputerPlayer> clone() const override { return std::make_unique<StopCountingPlayer>(*this); }
  bool stopSearchNow() override {
    ++*stops_;
    return FakeSearchPlayer::stopSearchNow();
  }

 private:
  std::shared_ptr<std::atomic<int>> stops_;
};

// Standard output lines, collected while it lives.
class OutputCapture {
 public:
  OutputCapture() { misc::captureOutputLinesForTesting(&text); }
  ~OutputCapture() { misc::captureOutputLinesForTesting(nullptr); }
  std::string text;
};

class UsiModeScope {
 public:
  explicit UsiModeScope(bool on) { LibraryConfig::setUsiMode(on); }
  ~UsiModeScope() {
    LibraryConfig::setUsiMode(false);
    LibraryConfig::setUsiSilent(false);
  }
};

// A run on a position where the opponent has two moves; every reply search answers the reply
// move with value 123, 4567 nodes and limit 1000 (depth 5) in no time, or what the test's hook
// answers.
// The "wait for (standard/maximum) " line names the wait's deadline as a date: some second
// between the wait's start and end, `secondsAhead` later.
bool waitLineNamesItsDeadline(const std::string& text, const std::string& head, std::time_t before, std::time_t after,
                              int secondsAhead) {
  const std::size_t at = text.find(head);
  if (at == std::string::npos) return false;
  for (std::time_t t = before; t <= after; ++t)
    if (text.compare(at + head.size(), 25, formatCTime(t + secondsAhead)) == 0) return true;
  return false;
}

// The fixture's model outlives the test's frame, whose objects a hook may use (gates, flags, a
// player): declared after them, this ends the model's runs first on every way out of the test, an
// ASSERT that returns early included. It opens the gates a run may wait on, asks every run to stop
// and joins it, the runs set aside too, so that no run is left inside a hook whose objects are gone.
class RunsEndFirst {
 public:
  RunsEndFirst(SpeculativeAllMoves& model, std::initializer_list<test::Gate*> gates) : model_(model), gates_(gates) {}
  ~RunsEndFirst() {
    for (test::Gate* gate : gates_) gate->open();
    model_.stopAllRuns();
    model_.clear();
    // A run set aside is joined once it has ended; stopped, with its gates open, it ends at once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (model_.setAsideRuns() > 0 && std::chrono::steady_clock::now() < until) {
      model_.clearWithin(std::chrono::milliseconds(0));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  RunsEndFirst(const RunsEndFirst&) = delete;
  RunsEndFirst& operator=(const RunsEndFirst&) = delete;

 private:
  SpeculativeAllMoves& model_;
  std::vector<test::Gate*> gates_;
};

class SpeculativeWaitTest : public ::testing::Test {
 protected:
  using ReplyHook = std::function<Move(search::SearchTimer&)>;

  void SetUp() override { model.setWaitPeriods({std::chrono::milliseconds(2), std::chrono::milliseconds(3)}); }

  void useGame(const char* sfen, const char* replyCsa) {
    game = std::make_shared<GameState>(test::stateFromSfen(sfen));
    reply = move(replyCsa);
  }
  Move move(const std::string& csa) const { return test::csaMove(*game, csa); }
  void start() { model.startSpeculative(game, player); }
  SearchAllMoves& run() { return *model.current(); }

  std::shared_ptr<GameState> game = std::make_shared<GameState>(test::stateFromSfen(test::TWO_REPLIES_SFEN));
  Move reply = move("+9998OU");
  ReplyHook hook;
  std::shared_ptr<std::atomic<int>> stops = std::make_shared<std::atomic<int>>(0);
  StopCountingPlayer player{
      stops,
      [this](search::SearchTimer& timer, FakeSearchPlayer::SearchRun& searchRun, MoveWithComment& result) -> Move {
        if (test::SearchScript::isGeneratorSearch(searchRun.limits)) return MOVE_INVALID;
        result.value = 123;
        result.node_count = 4567;
        result.root_limit = 1000;
        return hook ? hook(timer) : reply;
      }};
  test::StillSearchClock clock;
  test::Gate searching;
  SpeculativeAllMoves model;
};

TEST_F(SpeculativeWaitTest, WithoutARunOrWhileDisabledNothingHappens) {
  test::StderrCapture capture;
  EXPECT_EQ(model.waitResult(move("-1112OU"), 3000, 9000, player, 10).move, MOVE_INVALID);
  start();
  test::waitFinished(run());
  model.setEnabled(0);
  EXPECT_EQ(model.waitResult(move("-1112OU"), 3000, 9000, player, 10).move, MOVE_INVALID);
  EXPECT_EQ(model.seconds(), -1);
  EXPECT_FALSE(model.hasByoyomi());
  EXPECT_EQ(player.table(), nullptr);
  const std::string text = capture.text();
  EXPECT_EQ(text.find("wait for"), std::string::npos) << text;
}

TEST_F(SpeculativeWaitTest, TheNextRunsSecondsAreTheStandardTimeRoundedUp) {
  test::StderrCapture quiet;
  start();
  test::waitFinished(run());
  // A move the run never predicted: the finished run has no reply to it.
  const Move unpredicted = test::csaMove(GameState(test::stateFromSfen("8k/9/9/9/9/9/9/9/K8 w - 1")), "-1122OU");
  struct Case {
    std::int64_t standardMs;
    int byoyomi;
    int seconds;
    bool hasByoyomi;
  } cases[] = {{0, 0, 0, false}, {1, -1, 1, false}, {1000, 1, 1, true}, {1001, 0, 2, false}, {9500, 30, 10, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.standardMs);
    EXPECT_EQ(model.waitResult(unpredicted, c.standardMs, 5 * c.standardMs, player, c.byoyomi).move, MOVE_INVALID);
    EXPECT_EQ(model.seconds(), c.seconds);
    EXPECT_EQ(model.hasByoyomi(), c.hasByoyomi);
  }
  EXPECT_EQ(quiet.text().find("wait for"), std::string::npos);
  EXPECT_EQ(player.table(), nullptr);
}

// A finished run's reply is taken at once, without a line of the wait or a stop request; in USI
// mode its "info" line is forced out (silent or not), with the score seen from the replying side
// and no division by the zero seconds it took. The run gave its table back as it ended: the
// player's searcher keeps its own.
TEST_F(SpeculativeWaitTest, AFinishedRunsReplyIsTakenAtOnce) {
  struct Case {
    const char* sfen;
    const char* opponentMove;
    const char* reply;
    bool usi;
    const char* info;
  } cases[] = {
      {test::TWO_REPLIES_SFEN, "-1112OU", "+9998OU", true,
       "info depth 5 seldepth 0 time 0 score cp 123 nodes 4567 nps 0 pv 9i9h\n"},
      {TWO_BLACK_REPLIES_SFEN, "+9998OU", "-1112OU", true,
       "info depth 5 seldepth 0 time 0 score cp -123 nodes 4567 nps 0 pv 1a1b\n"},
      {test::TWO_REPLIES_SFEN, "-1121OU", "+9998OU", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info);
    SpeculativeAllMoves fresh;
    useGame(c.sfen, c.reply);
    FakeSearchPlayer own;
    UsiModeScope usi(c.usi);
    LibraryConfig::setUsiSilent(true);
    test::StderrCapture capture;
    fresh.startSpeculative(game, player);
    SearchAllMoves& record = *fresh.current();
    test::waitFinished(record);
    EXPECT_EQ(record.searcher()->table(), nullptr);
    const int stopsBefore = stops->load();
    OutputCapture output;
    const MoveWithComment answer = fresh.waitResult(move(c.opponentMove), 1500, 7500, own, 0);
    EXPECT_EQ(answer.move, reply);
    EXPECT_EQ(answer.value, 123);
    EXPECT_EQ(output.text, c.info);
    EXPECT_EQ(stops->load(), stopsBefore);
    EXPECT_EQ(own.table(), nullptr);
    const std::string text = capture.text();
    EXPECT_EQ(text.find("wait for"), std::string::npos) << text;
    EXPECT_EQ(text.find("stopNow"), std::string::npos) << text;
  }
}

// The run searches the reply to the opponent's real move: the search gets the limits on top of
// the time it has run, and its reply, stored and notified, ends a wait whose passes would
// otherwise last an hour, so that the run's next search is stopped at once.
TEST_F(SpeculativeWaitTest, TheSearchOfTheRealMoveGetsTheBudgetAndEndsTheWait) {
  model.setWaitPeriods({std::chrono::hours(1), std::chrono::hours(1)});
  test::Gate retimed;
  search::SearchTimer* timerSeen = nullptr;
  std::atomic<int> replySearches{0};
  std::atomic<bool> nextStopped{false};
  std::int64_t standard = 0, maximum = 0;
  // The searcher's standard time before the wait retimes it.
  std::int64_t untimed = 0;
  hook = [&](search::SearchTimer& timer) {
    if (++replySearches == 2) {
      nextStopped = test::waitForStopRequest(timer);
      return reply;
    }
    timerSeen = &timer;
    untimed = timer.common->standardTime;
    searching.open();
    retimed.waitOpen();
    standard = timer.common->standardTime;
    maximum = timer.common->maxTime;
    return reply;
  };
  const RunsEndFirst runsEnd(model, {&retimed});
  test::StderrCapture capture;
  start();
  ASSERT_TRUE(searching.waitOpen());
  const Move predicted = run().currentMove();
  const std::time_t before = std::time(nullptr);
  const std::int64_t beforeMs = misc::nowMilliseconds();
  std::thread releaser([&] {
    // The limits are set before the first pass; the reply search may end once they are.
    for (int i = 0; i < 20000; ++i) {
      if (timerSeen->common->standardTime != untimed) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    retimed.open();
  });
  const MoveWithComment answer = model.waitResult(predicted, 1500, 7500, player, 0);
  const std::int64_t afterMs = misc::nowMilliseconds();
  const std::time_t after = std::time(nullptr);
  releaser.join();
  EXPECT_EQ(answer.move, reply);
  // The run was stopped as soon as the reply was stored: a next search, if one began, was stopped.
  // The answer does not wait for the run to end; the test does.
  test::waitFinished(run());
  EXPECT_TRUE(replySearches.load() == 1 || nextStopped.load());
  // The reply search began at the still search clock's 1000000.
  EXPECT_GE(standard, 1500 + beforeMs - 1000000);
  EXPECT_LE(standard, 1500 + afterMs - 1000000);
  EXPECT_EQ(maximum - standard, 6000);
  const std::string text = capture.text();
  EXPECT_TRUE(waitLineNamesItsDeadline(text, "wait for (1.5/7.5) ", before, after, 8)) << text;
}

// The wait for the real move's search ends at its maximum even inside a pass of an hour: the
// search is stopped then and its reply taken. The line still names the deadline's whole second.
// Should the wait sleep on, a watchdog ends it after ten seconds, and the test fails.
TEST_F(SpeculativeWaitTest, TheWaitEndsAtItsMaximumInsideAPass) {
  model.setWaitPeriods({std::chrono::hours(1), std::chrono::hours(1)});
  std::atomic<bool> stopped{false};
  hook = [&](search::SearchTimer& timer) {
    searching.open();
    stopped = test::waitForStopRequest(timer);
    return reply;
  };
  const RunsEndFirst runsEnd(model, {});
  test::StderrCapture capture;
  start();
  ASSERT_TRUE(searching.waitOpen());
  const Move predicted = run().currentMove();
  model.opponentMoved(predicted);
  test::Gate answered;
  std::atomic<bool> rescued{false};
  std::thread watchdog([&] {
    if (answered.waitOpen(std::chrono::seconds(10))) return;
    rescued = true;
    model.interruptWait();
  });
  const std::time_t before = std::time(nullptr);
  const MoveWithComment answer = model.waitResult(predicted, 50, 50, player, 1);
  const std::time_t after = std::time(nullptr);
  answered.open();
  watchdog.join();
  EXPECT_FALSE(rescued.load());
  EXPECT_EQ(answer.move, reply);
  EXPECT_TRUE(stopped.load());
  const std::string text = capture.text();
  EXPECT_TRUE(waitLineNamesItsDeadline(text, "wait for (0.05/0.05) ", before, after, 1)) << text;
}

// A reply stored and a run ended between the wait's lookup and its sleep end the wait at once:
// the sleep looks at the status and the table with the run mutex held. Here the reply search
// ends, and the run with it, while the wait writes its stop request right after a lookup in vain;
// a watchdog ends a sleep of the hour-long pass after ten seconds, and the test fails.
TEST_F(SpeculativeWaitTest, AReplyStoredBetweenTheLookupAndTheSleepEndsTheWait) {
  test::Gate release;
  test::Gate finished;
  SpeculativeAllMoves watched([&](std::int32_t status) {
    if (status == FINISHED) finished.open();
  });
  watched.setWaitPeriods({std::chrono::hours(1), std::chrono::hours(1)});
  hook = [&](search::SearchTimer&) {
    searching.open();
    release.waitOpen();
    return reply;
  };
  test::StderrCapture trap("stopNow ", [&] {
    release.open();
    finished.waitOpen();
  });
  watched.startSpeculative(game, player);
  ASSERT_TRUE(searching.waitOpen());
  const Move predicted = watched.current()->currentMove();
  test::Gate answered;
  std::atomic<bool> rescued{false};
  std::thread watchdog([&] {
    if (answered.waitOpen(std::chrono::seconds(10))) return;
    rescued = true;
    watched.interruptWait();
  });
  const MoveWithComment answer = watched.waitResult(predicted, 0, 0, player, 0);
  answered.open();
  watchdog.join();
  EXPECT_FALSE(rescued.load());
  EXPECT_EQ(answer.move, reply);
  EXPECT_EQ(test::countOccurrences(trap.text(), "stopNow "), 1) << trap.text();
}

// The run is searching another prediction when the reply to the real move is already stored: the
// wait line shows zero limits, the reply is taken at the first lookup and the run is stopped. The
// answer does not wait for the run's end: a run slow to stop keeps its table, its last search
// still sees the player's own table where it was, and the run ends on its own time.
TEST_F(SpeculativeWaitTest, AnotherSearchIsStoppedAndTheReplyDoesNotWaitForItsEnd) {
  std::atomic<int> replySearches{0};
  std::atomic<bool> stoppedSeen{false};
  search::SimpleHashTable* const noTable = nullptr;
  std::atomic<search::SimpleHashTable*> playerTableSeen{reinterpret_cast<search::SimpleHashTable*>(1)};
  test::Gate release;
  FakeSearchPlayer own;
  hook = [&](search::SearchTimer& timer) {
    if (++replySearches == 2) {
      searching.open();
      stoppedSeen = test::waitForStopRequest(timer);
      release.waitOpen();
      playerTableSeen = own.table();
    }
    return reply;
  };
  const RunsEndFirst runsEnd(model, {&release});
  test::StderrCapture capture;
  start();
  ASSERT_TRUE(searching.waitOpen());
  const Move second = run().currentMove();
  const Move first = second == move("-1112OU") ? move("-1121OU") : move("-1112OU");
  ASSERT_NE(model.results().find(first), nullptr);
  const MoveWithComment answer = model.waitResult(first, 1500, 7500, own, 0);
  EXPECT_EQ(answer.move, reply);
  EXPECT_EQ(own.table(), nullptr) << "the run still going keeps its table";
  EXPECT_NE(run().status(), FINISHED);
  release.open();
  test::waitFinished(run());
  EXPECT_TRUE(stoppedSeen.load());
  EXPECT_EQ(playerTableSeen.load(), noTable);
  const std::string text = capture.text();
  EXPECT_EQ(text.rfind("wait for (0/0) "), text.find("wait for (")) << text;
  EXPECT_NE(text.find("wait for (0/0) "), std::string::npos) << text;
  EXPECT_EQ(test::countOccurrences(text, "stopNow 5\n"), 1) << text;
}

// A reply that comes only after a counted stop request is announced all the same: whatever the
// answer is, the last scored line before it begins with it.
TEST_F(SpeculativeWaitTest, AReplyAfterACountedStopRequestIsAnnouncedToo) {
  hook = [&](search::SearchTimer&) {
    searching.open();
    // The first request, at the deadline, does not count; the second does.
    for (int i = 0; i < 20000 && stops->load() < 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return reply;
  };
  UsiModeScope usi(true);
  test::StderrCapture capture;
  start();
  ASSERT_TRUE(searching.waitOpen());
  const Move predicted = run().currentMove();
  model.opponentMoved(predicted);
  const int stopsBefore = stops->load();
  OutputCapture output;
  const MoveWithComment answer = model.waitResult(predicted, 0, 0, player, 0);
  EXPECT_EQ(answer.move, reply);
  EXPECT_GE(stops->load() - stopsBefore, 2);
  EXPECT_EQ(output.text, "info depth 5 seldepth 0 time 0 score cp 123 nodes 4567 nps 0 pv 9i9h\n");
  EXPECT_NE(capture.text().find("wait for (0/0) "), std::string::npos);
}

// A run that ignores every stop request is given up after 60 counted ones: the line, no reply,
// and the process goes on. Counted requests begin after the first request at the deadline when
// the run searches the real move. A run searching another move has nothing to give: it is asked to
// stop once and not waited for, however long it takes to end (no line of a run slow to stop).
TEST_F(SpeculativeWaitTest, ARunThatIgnoresItsStopRequestsIsGivenUp) {
  struct Case {
    bool underSearch;
    const char* line;
  } cases[] = {{true, "error stop now failed for 60 times\n"}, {false, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.underSearch);
    // The gates before the model: it joins its run, which may wait on them, before they go.
    test::Gate entered;
    test::Gate release;
    SpeculativeAllMoves fresh;
    fresh.setWaitPeriods({std::chrono::milliseconds(1), std::chrono::milliseconds(1)});
    const RunsEndFirst runsEnd(fresh, {&release});
    hook = [&](search::SearchTimer&) {
      entered.open();
      release.waitOpen();
      return reply;
    };
    test::StderrCapture capture;
    fresh.startSpeculative(game, player);
    ASSERT_TRUE(entered.waitOpen());
    const Move predicted = fresh.current()->currentMove();
    const Move unpredicted = test::csaMove(GameState(test::stateFromSfen("8k/9/9/9/9/9/9/9/K8 w - 1")), "-1122OU");
    const int stopsBefore = stops->load();
    const MoveWithComment answer = fresh.waitResult(c.underSearch ? predicted : unpredicted, 0, 0, player, 0);
    const int requests = stops->load() - stopsBefore;
    release.open();
    test::waitFinished(*fresh.current());
    EXPECT_EQ(answer.move, MOVE_INVALID);
    EXPECT_EQ(requests, c.underSearch ? 61 : 1);
    const std::string text = capture.text();
    if (c.line) {
      EXPECT_EQ(test::countOccurrences(text, c.line), 1) << text;
    }
    EXPECT_EQ(test::countOccurrences(text, "the run is slow to stop\n"), 0) << text;
    EXPECT_EQ(test::countOccurrences(text, "stopNow 5\n"), requests);
  }
}

// An interruption (the player's stop) ends the wait on the real move's search as its deadline
// would: the search is stopped and its reply taken, long before the limits or a pass run out. The
// model's clock stands still, so that the grace the interruption leaves the run to store its reply
// never runs out, however long a starved run's thread takes to get there.
TEST_F(SpeculativeWaitTest, AnInterruptionEndsTheWaitLikeThePassedDeadline) {
  hook = [&](search::SearchTimer& timer) {
    searching.open();
    test::waitForStopRequest(timer);
    return reply;
  };
  SpeculativeAllMoves stillClock({}, [] { return std::int64_t{1000000}; });
  stillClock.setWaitPeriods({std::chrono::hours(1), std::chrono::hours(1)});
  test::StderrCapture capture;
  stillClock.startSpeculative(game, player);
  ASSERT_TRUE(searching.waitOpen());
  const Move predicted = stillClock.current()->currentMove();
  stillClock.opponentMoved(predicted);
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    stillClock.interruptWait();
  });
  const MoveWithComment answer = stillClock.waitResult(predicted, 3600000, 3600000, player, 0);
  stopper.join();
  EXPECT_EQ(answer.move, reply);
  EXPECT_NE(capture.text().find("wait for (3600/3600) "), std::string::npos);
}

// A run that ignores the request to stop holds the wait only until the player gives up on it
// (here 20 ms on, not after an hour-long pass): no reply and one line. Set aside then, the run
// stores nothing once it ends, and the next clear joins it.
TEST_F(SpeculativeWaitTest, ARunSlowToStopIsGivenUpAndSetAside) {
  model.setWaitPeriods({std::chrono::hours(1), std::chrono::hours(1)});
  test::Gate release;
  hook = [&](search::SearchTimer&) {
    searching.open();
    release.waitOpen();
    return reply;
  };
  const RunsEndFirst runsEnd(model, {&release});
  test::StderrCapture capture;
  start();
  ASSERT_TRUE(searching.waitOpen());
  const Move predicted = run().currentMove();
  const std::shared_ptr<SearchAllMoves> record = model.current();
  EXPECT_EQ(model.waitResult(predicted, 0, 0, player, 1, 20).move, MOVE_INVALID);
  EXPECT_EQ(test::countOccurrences(capture.text(), "the run is slow to stop\n"), 1) << capture.text();

  EXPECT_FALSE(model.clearWithin(std::chrono::milliseconds(0)));
  EXPECT_FALSE(model.hasThread());
  EXPECT_EQ(model.current(), nullptr);
  EXPECT_EQ(model.setAsideRuns(), 1u);
  release.open();
  test::waitFinished(*record);
  EXPECT_EQ(model.results().find(predicted), nullptr);
  // Joined once its thread has handed itself back, which a finished run's does at once.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (model.setAsideRuns() > 0 && std::chrono::steady_clock::now() < until) {
    EXPECT_TRUE(model.clearWithin(std::chrono::milliseconds(0)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(model.setAsideRuns(), 0u);
}

// A run given up while it searches the reply to the real move answers with the line it showed
// for that reply, when one of depth 1 or more came: a finished iteration is never dropped for the
// player's fallback. A line at depth 0 (the quiescence step) or none leaves no reply.
TEST_F(SpeculativeWaitTest, ARunGivenUpAnswersWithTheLineItShowedForTheReply) {
  struct Case {
    int depth;
    bool answered;
  } cases[] = {{2, true}, {1, true}, {0, false}, {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    // What the run's hook uses comes before the model, which joins the run before it goes.
    test::Gate entered;
    test::Gate release;
    const Move shown = move("+9998OU");
    SpeculativeAllMoves fresh;
    fresh.setWaitPeriods({std::chrono::hours(1), std::chrono::hours(1)});
    const RunsEndFirst runsEnd(fresh, {&release});
    hook = [&](search::SearchTimer& timer) {
      if (c.depth >= 0) {
        search::ShownLine line;
        line.depth = c.depth;
        line.current = shown;
        line.first = &shown;
        line.last = &shown + 1;
        for (const auto& monitor : timer.common->monitors) monitor->showPV(line);
      }
      entered.open();
      release.waitOpen();
      return reply;
    };
    test::StderrCapture capture;
    fresh.startSpeculative(game, player);
    ASSERT_TRUE(entered.waitOpen());
    const Move predicted = fresh.current()->currentMove();
    const MoveWithComment answer = fresh.waitResult(predicted, 0, 0, player, 1, 20);
    release.open();
    test::waitFinished(*fresh.current());
    EXPECT_EQ(answer.move, c.answered ? shown : MOVE_INVALID);
    if (c.answered) {
      EXPECT_EQ(answer.moves, std::vector<Move>{shown});
    }
    EXPECT_EQ(test::countOccurrences(capture.text(), "the run is slow to stop\n"), 1) << capture.text();
  }
}

// A run that ends within the time given is joined and dropped as clear() would.
TEST_F(SpeculativeWaitTest, ARunThatEndsInTimeIsJoined) {
  hook = [&](search::SearchTimer& timer) {
    searching.open();
    test::waitForStopRequest(timer);
    return reply;
  };
  test::StderrCapture quiet;
  start();
  ASSERT_TRUE(searching.waitOpen());
  EXPECT_TRUE(model.clearWithin(std::chrono::hours(1)));
  EXPECT_FALSE(model.hasThread());
  EXPECT_EQ(model.setAsideRuns(), 0u);
}

}  // namespace
}  // namespace zuk::game_playing

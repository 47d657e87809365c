#include "game_playing/search_player.h"

#include "core/library_config.h"
#include "core/no_more_memory.h"
#include "core/platform.h"
#include "core/table_full.h"
#include "game/game_fixture.h"
#include "game_playing/fake_search_player.h"
#include "misc/line_output.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "search/count_recorder.h"
#include "search/search_monitor.h"
#include "search/search_timer.h"
#include "search/stall_meter.h"
#include "search/usi_monitor.h"
#include "state/hash_key.h"
#include "support/hold_point.h"
#include "support/sfen_fixture.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <sstream>
#include <thread>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;
using SearchRun = FakeSearchPlayer::SearchRun;

// A search step that answers a fixed move.
FakeSearchPlayer::Step answer(Move move) {
  return [move](search::SearchTimer&, SearchRun&, MoveWithComment&) { return move; };
}

// The clock of the search timers, moved by hand.
std::atomic<std::int64_t> clockNow{0};
std::atomic<std::int64_t> clockStep{0};
std::int64_t steppingClock() { return clockNow.fetch_add(clockStep.load()); }

class SteppingClock {
 public:
  SteppingClock(std::int64_t start, std::int64_t step) {
    clockNow = start;
    clockStep = step;
    search::setTimerClockForTesting(&steppingClock);
  }
  ~SteppingClock() { search::setTimerClockForTesting(nullptr); }
};

bool isLegal(const GameState& game, Move move) {
  move_generation::MoveVector legal;
  move_generation::generateLegalMoves(game.state(), legal);
  return std::find(legal.begin(), legal.end(), move) != legal.end();
}

class SearchPlayerTest : public ::testing::Test {
 protected:
  GameState game{test::stateFromSfen("startpos")};
};

TEST_F(SearchPlayerTest, Defaults) {
  FakeSearchPlayer player;
  const SearchConfig& c = player.config();
  EXPECT_EQ(c.depthLimit, 1200);
  EXPECT_EQ(c.nodeLimit, 800000u);
  EXPECT_EQ(c.tableCapacity, 10000u);
  EXPECT_EQ(c.tableMinimumRecordLimit, 0);
  EXPECT_EQ(c.initialLimit, 600);
  EXPECT_EQ(c.deepeningStep, 200);
  EXPECT_EQ(c.verbosity, 0);
  EXPECT_EQ(c.nextIterationCoefficient, 4.0);
  EXPECT_EQ(c.drawValueFactor, -1);
  EXPECT_TRUE(c.storePVBeforeSearch);
  EXPECT_EQ(c.hardNodeLimit, ~std::uint64_t{0});
  EXPECT_EQ(c.multiPVWidth, 0);
  EXPECT_EQ(c.timeMarginMilliseconds, 0);
  EXPECT_TRUE(c.monitors.empty());
  EXPECT_EQ(player.table(), nullptr);
  EXPECT_EQ(player.checkmateSearcher(), nullptr);
  EXPECT_EQ(player.searchStartTime(), 0);
  EXPECT_FALSE(player.stopRequested());
  EXPECT_FALSE(player.searchInProgress());
  EXPECT_EQ(player.excludedRootMoves(), nullptr);
  for (const MoveWithComment& saved : player.savedResults()) {
    EXPECT_EQ(saved.move, MOVE_INVALID);
    EXPECT_EQ(saved.root_key, hash::HashKey());
  }
}

TEST_F(SearchPlayerTest, SettingsReachTheSearch) {
  FakeSearchPlayer player(answer(test::usiMove(game, "7g7f")));
  auto monitor = std::make_shared<search::SearchMonitor>();
  player.setDepthLimit(2000, 400, 150);
  player.setNodeLimit(~0u);
  player.setHardNodeLimit(12345);
  player.setNextIterationCoefficient(1.7);
  player.addMonitor(monitor);
  player.search(game, {20000, 40000});

  ASSERT_EQ(player.runs.size(), 1u);
  const SearchRun& run = player.runs[0];
  EXPECT_EQ(run.depthLimit, 2000);
  EXPECT_EQ(run.initialLimit, 400);
  EXPECT_EQ(run.deepeningStep, 150);
  EXPECT_EQ(run.nodeLimit, ~0u);
  const search::SearchTimerCommon& timer = *player.timers.at(0);
  EXPECT_EQ(timer.nodeLimit, 12345u);
  EXPECT_EQ(timer.nextIterationCoefficient, 1.7);
  ASSERT_EQ(timer.monitors.size(), 1u);
  EXPECT_EQ(timer.monitors[0], monitor);
}

TEST_F(SearchPlayerTest, DeepeningStepBelowTenSeconds) {
  struct Case {
    int step;
    TimeLimits limits;
    int expected;
  } cases[] = {
      {200, {9000, 20000}, 100},
      {200, {9999, 20000}, 100},
      {200, {10000, 20000}, 200},
      {50, {9000, 20000}, 50},
      {200, {TimeLimits::NO_LIMIT, TimeLimits::NO_LIMIT}, 200},
  };
  // The rule reads the limits after the set-up time came off: here a set-up of no time.
  SteppingClock clock(0, 0);
  for (const Case& c : cases) {
    FakeSearchPlayer player;
    player.setDepthLimit(1200, 600, c.step);
    player.search(game, c.limits);
    ASSERT_EQ(player.runs.size(), 1u);
    EXPECT_EQ(player.runs[0].deepeningStep, c.expected) << c.limits.standard;
  }
}

// A short search (a standard time under half a second) begins at one ply, a longer one at the
// player's first limit, and a player whose first limit is lower keeps it.
TEST_F(SearchPlayerTest, ShortSearchBeginsAtOnePly) {
  struct Case {
    int initialLimit;
    TimeLimits limits;
    int expected;
  } cases[] = {
      {400, {60, 300}, 200},  {400, {499, 499}, 200},
      {400, {500, 500}, 400}, {400, {TimeLimits::NO_LIMIT, TimeLimits::NO_LIMIT}, 400},
      {100, {60, 300}, 100},
  };
  SteppingClock clock(0, 0);
  for (const Case& c : cases) {
    FakeSearchPlayer player;
    player.setDepthLimit(2000, c.initialLimit, 200);
    player.search(game, c.limits);
    ASSERT_EQ(player.runs.size(), 1u);
    EXPECT_EQ(player.runs[0].initialLimit, c.expected) << c.limits.standard;
  }
}

TEST_F(SearchPlayerTest, SetUpTimeComesOffTheRun) {
  struct Case {
    std::int64_t setUp;
    TimeLimits expected;
    std::uint64_t memoryMark;
  } cases[] = {
      {100, {9900, 49900}, 1000},
      {2000, {8750, 48000}, 900},
  };
  for (const Case& c : cases) {
    search::setMemoryTestStateForTesting(1000, 0.0, 0);
    FakeSearchPlayer player;
    {
      // The set-up reads the clock when it starts and when it ends.
      SteppingClock clock(5000, c.setUp);
      player.search(game, {10000, 50000});
    }
    ASSERT_EQ(player.runs.size(), 1u);
    EXPECT_EQ(player.runs[0].limits, c.expected) << c.setUp;
    EXPECT_EQ(search::memoryNodeMark(), c.memoryMark) << c.setUp;
  }
  search::setMemoryTestStateForTesting(0, 0.0, 0);
}

TEST_F(SearchPlayerTest, SearchSavesItsResultByMovesPlayed) {
  FakeSearchPlayer player;
  const Move first = test::usiMove(game, "7g7f");
  player.step = [&](search::SearchTimer&, SearchRun&, MoveWithComment& result) {
    result.value = 42;
    result.moves = {test::usiMove(game, "3c3d")};
    return first;
  };
  const MoveWithComment result = player.search(game, {10000, 10000});
  EXPECT_EQ(result.move, first);
  EXPECT_EQ(result.root_key, hash::HashKey::fromState(game.state()));
  EXPECT_EQ(player.savedResults()[0].move, first);
  EXPECT_EQ(player.savedResults()[0].value, 42);
  EXPECT_EQ(player.savedResults()[0].moves.size(), 1u);

  // Nine moves played: the entry of the first move's search is replaced.
  for (const char* move : {"7g7f", "3c3d", "2g2f", "4c4d", "2f2e", "2b3c", "3i4h", "8b4b", "5i6h"})
    game.pushMove(test::usiMove(game, move));
  MoveWithComment ninth;
  ninth.move = test::usiMove(game, "4a3b");
  player.saveSearchResult(game, ninth);
  EXPECT_EQ(player.savedResults()[1].move, ninth.move);
  EXPECT_EQ(player.savedResults()[0].move, first);
}

TEST_F(SearchPlayerTest, CloneKeepsSettingsAndResultsButNothingBuilt) {
  FakeSearchPlayer player(answer(test::usiMove(game, "2g2f")));
  auto monitor = std::make_shared<search::SearchMonitor>();
  player.setDepthLimit(1600, 400, 100);
  player.setTableLimit(5000, 200);
  player.setVerbose(2);
  player.setTimeMargin(250);
  player.addMonitor(monitor);
  player.allowSpeculativeSearch(true);
  move_generation::MoveVector skipped;
  player.setExcludedRootMoves(&skipped);
  player.search(game, {10000, 10000});
  {
    test::StderrCapture quiet;
    player.stopSearchNow();
  }

  std::unique_ptr<ComputerPlayer> copy = player.clone();
  auto* clone = dynamic_cast<FakeSearchPlayer*>(copy.get());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->config().depthLimit, 1600);
  EXPECT_EQ(clone->config().tableCapacity, 5000u);
  EXPECT_EQ(clone->config().tableMinimumRecordLimit, 200);
  EXPECT_EQ(clone->config().verbosity, 2);
  EXPECT_EQ(clone->config().timeMarginMilliseconds, 250);
  ASSERT_EQ(clone->config().monitors.size(), 1u);
  EXPECT_EQ(clone->config().monitors[0], monitor);
  EXPECT_TRUE(clone->speculativeSearchAllowed());
  EXPECT_EQ(clone->table(), nullptr);
  EXPECT_EQ(clone->checkmateSearcher(), nullptr);
  EXPECT_EQ(clone->searchStartTime(), 0);
  EXPECT_EQ(clone->excludedRootMoves(), nullptr);
  EXPECT_FALSE(clone->stopRequested());
  EXPECT_NE(&clone->countRecorder(), &player.countRecorder());
  EXPECT_EQ(clone->savedResults()[0].move, test::usiMove(game, "2g2f"));

  // The saved results are the clone's own.
  player.saveSearchResult(game, MoveWithComment(test::usiMove(game, "7g7f")));
  EXPECT_EQ(clone->savedResults()[0].move, test::usiMove(game, "2g2f"));
  // The clone searches although its source was told to stop.
  clone->runs.clear();
  clone->search(game, {10000, 10000});
  EXPECT_EQ(clone->runs.size(), 1u);
  EXPECT_NE(clone->table(), nullptr);
  EXPECT_EQ(clone->table()->verboseLevel(), 2);
}

TEST_F(SearchPlayerTest, IdleStopLatchesUntilCleared) {
  FakeSearchPlayer player(answer(test::usiMove(game, "7g7f")));
  {
    test::StderrCapture capture;
    EXPECT_FALSE(player.stopSearchNow());
    const std::string text = capture.text();
    // "SearchPlayer not searching " and the date as ctime writes it: "Www Mmm dd hh:mm:ss yyyy\n".
    ASSERT_EQ(text.rfind("SearchPlayer not searching ", 0), 0u) << text;
    const std::string date = text.substr(27);
    EXPECT_EQ(date.size(), 25u) << text;
    EXPECT_EQ(date.back(), '\n');
  }
  EXPECT_TRUE(player.stopRequested());
  // The front end offers its stop again until it is taken: the latched request counts as taken,
  // so the offers end and the line is written once.
  {
    test::StderrCapture capture;
    EXPECT_TRUE(player.stopSearchNow());
    EXPECT_TRUE(player.stopSearchNow());
    EXPECT_EQ(capture.text(), "");
  }

  // The search is neither set up nor run (nothing is built or cleared for a search that will
  // not run); its answer is the empty result with the root key, and nothing is saved.
  const MoveWithComment stopped = player.search(game, {10000, 10000});
  EXPECT_TRUE(player.runs.empty());
  EXPECT_EQ(stopped.move, MOVE_INVALID);
  EXPECT_EQ(stopped.value, 0);
  EXPECT_TRUE(stopped.moves.empty());
  EXPECT_EQ(stopped.root_key, hash::HashKey::fromState(game.state()));
  EXPECT_EQ(player.table(), nullptr);
  EXPECT_EQ(player.savedResults()[0].move, MOVE_INVALID);
  // A move request still answers a legal move.
  const MoveWithComment chosen = player.selectBestMove(game, MoveClock{600000, 0, 0});
  EXPECT_TRUE(isLegal(game, chosen.move));
  EXPECT_TRUE(player.runs.empty());

  // The front end clears it through the player stack's interface.
  static_cast<ComputerPlayer&>(player).clearStopRequest();
  EXPECT_EQ(player.search(game, {10000, 10000}).move, test::usiMove(game, "7g7f"));
  EXPECT_EQ(player.runs.size(), 1u);
  // A new request after the clear is a new one: it is not taken while no search runs.
  test::StderrCapture capture;
  EXPECT_FALSE(player.stopSearchNow());
  EXPECT_EQ(capture.text().rfind("SearchPlayer not searching ", 0), 0u) << capture.text();
}

// A player that is asked to stop while its search sets up, as the front end does when "stop" or
// "quit" comes right after "go".
class StoppedInSetUpPlayer : public FakeSearchPlayer {
 public:
  using FakeSearchPlayer::FakeSearchPlayer;
  bool stopTaken = false;
  std::string stopLine;

 protected:
  std::shared_ptr<CheckmateSearcher> newCheckmateSearcher() override {
    test::StderrCapture capture;
    stopTaken = stopSearchNow();
    stopLine = capture.text();
    return FakeSearchPlayer::newCheckmateSearcher();
  }
};

// A stop during the set-up is taken: the search it belongs to sees it before it runs, so the
// front end's offers end at once and no "not searching" line is written.
TEST_F(SearchPlayerTest, StopDuringTheSetUpIsTakenByThatSearch) {
  StoppedInSetUpPlayer player(answer(test::usiMove(game, "7g7f")));
  const MoveWithComment chosen = player.selectBestMove(game, MoveClock{600000, 0, 0});
  EXPECT_TRUE(player.stopTaken);
  EXPECT_EQ(player.stopLine, "");
  EXPECT_TRUE(player.runs.empty());
  EXPECT_TRUE(isLegal(game, chosen.move));
  EXPECT_TRUE(player.stopRequested());
}

// Waits (boundedly) for the timer's stop flag, as a searcher's stop test would see it.
bool waitForStopFlag(const search::SearchTimer& searcher) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!searcher.common->stopFlag.load()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

TEST_F(SearchPlayerTest, StopReachesTheRunningSearch) {
  std::promise<void> started;
  bool sawStop = false;
  FakeSearchPlayer player([&](search::SearchTimer& searcher, SearchRun&, MoveWithComment&) {
    started.set_value();
    sawStop = waitForStopFlag(searcher);
    return MOVE_INVALID;
  });
  MoveWithComment chosen;
  std::thread searching([&] { chosen = player.selectBestMove(game, MoveClock{600000, 0, 0}); });
  started.get_future().wait();
  EXPECT_TRUE(player.searchInProgress());
  std::string text;
  {
    test::StderrCapture capture;
    EXPECT_TRUE(player.stopSearchNow());
    text = capture.text();
  }
  searching.join();
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(text, "");
  EXPECT_EQ(player.timers.at(0)->stopReason.load(), search::SearchTimerCommon::REQUESTED);
  EXPECT_FALSE(player.searchInProgress());
  // Stopped before it found a move: the first legal move.
  EXPECT_TRUE(isLegal(game, chosen.move));
}

TEST_F(SearchPlayerTest, RunningSearcherAccessors) {
  FakeSearchPlayer player;
  // Before the first search nothing is reached.
  player.setTimeLimits({1, 2});
  EXPECT_EQ(player.searchStartTime(), 0);

  player.step = [&](search::SearchTimer& searcher, SearchRun&, MoveWithComment&) {
    player.setTimeLimits({3000, 4000});
    player.setNextIterationCoefficient(2.5);
    EXPECT_EQ(player.searchStartTime(), searcher.common->startTime);
    return MOVE_INVALID;
  };
  {
    SteppingClock clock(777000, 0);
    player.search(game, {10000, 20000});
  }
  const search::SearchTimerCommon& timer = *player.timers.at(0);
  EXPECT_EQ(timer.standardTime, 3000);
  EXPECT_EQ(timer.maxTime, 4000);
  EXPECT_EQ(timer.nextIterationCoefficient, 2.5);
  EXPECT_EQ(player.config().nextIterationCoefficient, 2.5);
  // After the search the last searcher is still reached.
  EXPECT_EQ(player.searchStartTime(), 777000);
  player.setTimeLimits({5000, 6000});
  EXPECT_EQ(timer.standardTime, 5000);
}

TEST_F(SearchPlayerTest, ByoyomiLowersTheCoefficientForGood) {
  FakeSearchPlayer player;
  player.search(game, {10000, 10000});
  const std::shared_ptr<search::SearchTimerCommon> previous = player.timers.at(0);
  EXPECT_EQ(previous->nextIterationCoefficient, 4.0);

  double seen = 0.0;
  player.step = [&](search::SearchTimer& searcher, SearchRun&, MoveWithComment&) {
    seen = searcher.common->nextIterationCoefficient;
    return MOVE_INVALID;
  };
  {
    SteppingClock clock(0, 0);
    player.selectBestMove(game, MoveClock{0, 0, 10000});
  }
  EXPECT_EQ(player.config().nextIterationCoefficient, 1.0);
  EXPECT_EQ(previous->nextIterationCoefficient, 1.0);
  EXPECT_EQ(seen, 1.0);
  EXPECT_EQ(player.runs.back().limits, (TimeLimits{10000, 10000}));
}

// A search that memory stops before its limits goes quiet, and "go infinite" keeps it so until
// "stop": the GUI is told why, in an "info string" through the search's USI monitor, with the
// USI_Hash that gives more room. The memory test is the timer's own, on a memory reading handed in.
std::atomic<std::uint64_t> memoryReading{0};
std::uint64_t readMemory() { return memoryReading.load(); }

TEST_F(SearchPlayerTest, MemoryStopIsToldToTheGui) {
  constexpr std::uint64_t MiB = 1ull << 20;
  const std::uint64_t machine = misc::totalPhysicalMemoryBytes();
  if (machine == 0) GTEST_SKIP() << "this machine's memory cannot be read";
  const std::string machineMiB = std::to_string(machine / MiB);
  struct Case {
    const char* name;
    std::uint64_t limit;
    std::uint64_t use;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"a limit below the machine's memory",
       64 * MiB,
       65 * MiB,
       {"info string search stopped: memory use is near its limit of 64 MiB; a larger USI_Hash, up to " + machineMiB +
        " (this machine's memory), at the engine's next start lets a search run longer"}},
      {"the machine's memory as the limit",
       machine,
       machine + MiB,
       {"info string search stopped: memory use is near its limit of " + machineMiB + " MiB, this machine's memory"}},
      {"room left", 64 * MiB, 32 * MiB, {}},
  };
  const std::uint64_t savedLimit = LibraryConfig::memoryUseLimit();
  search::setTimerMemoryReadingForTesting(&readMemory);
  for (const Case& c : cases) {
    search::setMemoryTestStateForTesting(0, 0.0, 0);
    LibraryConfig::setMemoryUseLimit(c.limit);
    memoryReading = c.use;
    // The searcher's first full test reads the memory; a stop comes as NoMoreMemory, which the
    // searcher's root catches, turning it into a stop request for the whole search as the root of
    // the alpha-beta search does, and answers its best move so far.
    FakeSearchPlayer player([&](search::SearchTimer& searcher, SearchRun&, MoveWithComment&) {
      try {
        searcher.testStop(1);
      } catch (const NoMoreMemory&) {
        searcher.common->requestStop();
      }
      return test::usiMove(game, "7g7f");
    });
    player.addMonitor(std::make_shared<search::UsiMonitor>());
    std::string output;
    misc::captureOutputLinesForTesting(&output);
    test::StderrCapture quiet;  // the timer notes the stop on standard error
    EXPECT_EQ(player.search(game, {10000, 50000}).move, test::usiMove(game, "7g7f")) << c.name;
    misc::captureOutputLinesForTesting(nullptr);
    std::vector<std::string> told;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("info string", 0) == 0) told.push_back(line);
    EXPECT_EQ(told, c.told) << c.name;
  }
  search::setTimerMemoryReadingForTesting(nullptr);
  search::setMemoryTestStateForTesting(0, 0.0, 0);
  LibraryConfig::setMemoryUseLimit(savedLimit);
}

TEST_F(SearchPlayerTest, TimeLinesFollowTheTablesVerbosity) {
  FakeSearchPlayer player;
  player.setVerbose(1);
  {
    // No table yet: no lines.
    test::StderrCapture capture;
    EXPECT_EQ(player.assignTime(game, MoveClock{600000, 0, 0}), (TimeLimits{4990, 24950}));
    EXPECT_EQ(capture.text(), "");
  }
  player.search(game, {10000, 10000});
  test::StderrCapture capture;
  EXPECT_EQ(player.assignTime(game, MoveClock{600000, 0, 0}), (TimeLimits{4990, 24950}));
  EXPECT_EQ(capture.text(), "  time control progress0 limit 10000\n");
}

TEST_F(SearchPlayerTest, TimeMarginAppliesToAssignedTime) {
  FakeSearchPlayer player;
  player.setTimeMargin(300);
  EXPECT_EQ(player.assignTime(game, MoveClock{0, 0, 10000}), (TimeLimits{9700, 9700}));
  player.selectBestMove(game, MoveClock{0, 0, 10000});
  ASSERT_EQ(player.runs.size(), 1u);
  EXPECT_LE(player.runs[0].limits.maximum, 9700);
  // The reading of the waits for a processor handed in: eight times the wait where that is more.
  player.setStallReading([] { return std::int64_t{500}; });
  EXPECT_EQ(player.assignTime(game, MoveClock{0, 0, 10000}), (TimeLimits{6000, 6000}));
  player.selectBestMove(game, MoveClock{0, 0, 10000});
  ASSERT_EQ(player.runs.size(), 2u);
  EXPECT_LE(player.runs[1].limits.maximum, 6000);
}

// The stall meter's clocks (microseconds), moved by the search steps below.
std::atomic<std::int64_t> steadyMicroseconds{0};
std::atomic<std::int64_t> processorMicroseconds{0};

class StallClocks {
 public:
  StallClocks(search::StallClock steady, search::StallClock processor) {
    search::setStallClocksForTesting(steady, processor);
  }
  ~StallClocks() {
    search::setStallClocksForTesting(nullptr, nullptr);
    search::clearRecordedStallForTesting();
  }
};

// The waits for a processor that the margin covers are measured by the searches themselves: a
// fresh process's first search, before any was measured, keeps a margin for a wait presumed,
// modest enough that on a quiet machine it still gets most of its time. Each row: the search the
// process watched before the move (a reading of the clock every millisecond, the thread on its
// processor or held off it 100 ms every tenth), then the move's limits at a byoyomi of a second
// with the engine's margin of 500 ms.
TEST_F(SearchPlayerTest, TheFirstSearchOfAProcessKeepsAMarginForWaitsNotYetMeasured) {
  const StallClocks clocks([] { return steadyMicroseconds.load(); }, [] { return processorMicroseconds.load(); });
  const SteppingClock searchClock(1000000, 0);
  const auto limitsAfter = [&](int watchedMilliseconds, bool heldOff) {
    search::clearRecordedStallForTesting(0);
    FakeSearchPlayer player([&](search::SearchTimer& searcher, SearchRun&, MoveWithComment&) {
      for (int ms = 0; ms < watchedMilliseconds; ++ms) {
        steadyMicroseconds += heldOff && ms % 10 == 9 ? 101000 : 1000;
        processorMicroseconds += 1000;
        searcher.testStop(static_cast<std::uint64_t>(ms));
      }
      return MOVE_INVALID;
    });
    player.setTimeMargin(500);
    player.setStallReading(&search::recentStallMilliseconds);
    if (watchedMilliseconds > 0) player.search(game, {600000, 600000});
    return player.assignTime(game, MoveClock{0, 0, 1000});
  };
  const TimeLimits first = limitsAfter(0, false);
  const TimeLimits learned = limitsAfter(1000, false);
  const TimeLimits busy = limitsAfter(1000, true);
  EXPECT_EQ(learned, (TimeLimits{500, 500})) << "a quiet machine, once watched, keeps the usual margin";
  EXPECT_LT(first.maximum, learned.maximum) << "the first search keeps a margin for waits not yet measured";
  EXPECT_GE(first.maximum, learned.maximum * 3 / 4) << "and still gets most of its time";
  EXPECT_LT(busy.maximum, first.maximum) << "a wait measured counts";
}

test::HoldPoint processorReading;

// The game's thread hands the running search a new coefficient and new limits and reads its start
// (the opponent played the move that a run on its time searches) while the searcher is switched
// out inside the reading of its processor clock: the hand-over never waits for it.
TEST_F(SearchPlayerTest, HandOverNeverWaitsForASearcherHeldInItsClockReading) {
  // Each steady reading 20 ms after the last: each may hold a wait, so the processor clock is read.
  const StallClocks clocks([] { return steadyMicroseconds.fetch_add(20000); },
                           [] {
                             processorReading.pass();
                             return std::int64_t{0};
                           });
  const SteppingClock searchClock(777000, 0);
  FakeSearchPlayer player([&](search::SearchTimer& searcher, SearchRun&, MoveWithComment&) {
    searcher.testStop(1);
    processorReading.arm();
    searcher.testStop(2);
    return MOVE_INVALID;
  });
  std::thread searching([&] { player.search(game, {600000, 600000}); });
  EXPECT_TRUE(processorReading.waitUntilHeld(std::chrono::seconds(10))) << "the searcher never read its clock";
  auto handOver = std::async(std::launch::async, [&] {
    player.setNextIterationCoefficient(1.5);
    player.setTimeLimits({30000, 40000});
    return player.searchStartTime();
  });
  EXPECT_EQ(handOver.wait_for(std::chrono::seconds(2)), std::future_status::ready)
      << "the hand-over waits for the held searcher";
  processorReading.release();
  searching.join();
  EXPECT_EQ(handOver.get(), 777000);
  const search::SearchTimerCommon& timer = *player.timers.at(0);
  EXPECT_EQ(timer.nextIterationCoefficient, 1.5);
  EXPECT_EQ(timer.standardTime, 30000);
  EXPECT_EQ(timer.maxTime, 40000);
}

// Below the least allowance for a search the answer comes without one (no set-up, no searcher),
// and the last search's fallback moves are no candidates: the answer is the move the search two
// plies back expected to play, else the best by a one-ply look, a mate at once before the largest
// material gain, recorded as the mate in one it is (from BLACK's side). From that allowance on, as
// the move was given, a search runs, on half of it less what was spent before it.
TEST_F(SearchPlayerTest, TooShortAnAllowanceIsAnsweredByAOnePlyLook) {
  FakeSearchPlayer player;
  player.setTimeMargin(500);
  const Move earlier = test::usiMove(game, "2g2f");
  player.step = [&](search::SearchTimer&, SearchRun& run, MoveWithComment&) {
    run.lastReportedMove = earlier;
    return MOVE_INVALID;
  };
  EXPECT_EQ(player.selectBestMove(game, MoveClock{0, 0, 1000}).move, earlier);
  ASSERT_EQ(player.runs.size(), 1u);
  struct Case {
    const char* name;
    const char* sfen;
    const char* move;  // the move's squares, promoted or not; null: any move that leaves no reply
    int mate;          // the answer's mate, from BLACK's side
  } cases[] = {
      {"an undefended rook to take", "4k4/9/1r7/9/9/9/6P2/1R7/4K4 b - 1", "8h8c", 0},
      {"a gold drop that mates", "8k/9/7G1/9/9/9/9/9/K8 b G 1", nullptr, 1},
      {"WHITE's gold drop that mates", "8k/9/9/9/9/9/1g7/9/K8 w g 1", nullptr, -1},
  };
  for (const MoveClock& clock : {MoveClock{0, 0, 39}, MoveClock{60000, 59961, 0}, MoveClock{0, 0, 0}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + ", byoyomi " + std::to_string(clock.byoyomi));
      GameState position(test::stateFromSfen(c.sfen));
      move_generation::MoveVector legal;
      move_generation::generateLegalMoves(position.state(), legal);
      const MoveWithComment result = player.selectBestMove(position, clock);
      const Move answer = result.move;
      ASSERT_TRUE(isLegal(position, answer));
      EXPECT_EQ(result.mate, c.mate);
      EXPECT_NE(answer, legal.front()) << "the first generated move is no one-ply look";
      if (c.move) {
        EXPECT_EQ(record::usi::moveToStr(answer).substr(0, 4), c.move);
      } else {
        position.pushMove(answer);
        move_generation::MoveVector replies;
        move_generation::generateLegalMoves(position.state(), replies);
        EXPECT_TRUE(replies.empty()) << record::usi::moveToStr(answer);
      }
      EXPECT_EQ(player.runs.size(), 1u);
    }
  }
  // The search two plies back expected 3c3d and then 2g2f: when 3c3d is played, 2g2f is its
  // answer; after another reply the one-ply look answers.
  MoveWithComment expected(test::usiMove(game, "7g7f"));
  expected.root_key = hash::HashKey::fromState(game.state());
  GameState afterStart(test::stateFromSfen("startpos"));
  afterStart.pushMove(test::usiMove(afterStart, "7g7f"));
  expected.moves = {test::usiMove(afterStart, "3c3d")};
  afterStart.pushMove(expected.moves[0]);
  expected.moves.push_back(test::usiMove(afterStart, "2g2f"));
  player.saveSearchResult(game, expected);
  EXPECT_EQ(player.selectBestMove(afterStart, MoveClock{0, 0, 39}).move, expected.moves[1]);
  GameState otherReply(test::stateFromSfen("startpos"));
  for (const char* move : {"7g7f", "8c8d"}) otherReply.pushMove(test::usiMove(otherReply, move));
  EXPECT_NE(player.selectBestMove(otherReply, MoveClock{0, 0, 39}).move, test::usiMove(otherReply, "2g2f"));
  EXPECT_EQ(player.runs.size(), 1u);

  // The limits, and how long the search may run on past its maximum until its first line.
  struct Searched {
    MoveClock clock;
    TimeLimits limits;
    std::int64_t firstLineEnd;
  } searched[] = {
      {{0, 0, 40}, {20, 20}, 30},
      // The way from the "go" to the player is never nothing: a byoyomi of 40 ms still searches.
      {{0, 0, 40, 0, 2}, {18, 18}, 28},
      {{0, 0, 299}, {150, 150}, 224},
      // A wait before the search left it 10 ms by the arithmetic, too few for an iteration: the
      // shortest search instead, a quarter of the 510 ms left at most.
      {{0, 0, 1000, 0, 490}, {60, 60}, 120},
      // Late in a Fischer game: the increment to come is no time of this move.
      {{60000, 59750, 0, 1000}, {125, 125}, 187},
  };
  for (const Searched& c : searched) {
    SteppingClock clock(0, 0);
    const std::size_t before = player.runs.size();
    player.selectBestMove(game, c.clock);
    ASSERT_EQ(player.runs.size(), before + 1) << c.clock.byoyomi;
    EXPECT_EQ(player.runs.back().limits, c.limits) << c.clock.byoyomi;
    EXPECT_EQ(player.runs.back().firstLineEnd, c.firstLineEnd) << c.clock.byoyomi;
  }
}

TEST_F(SearchPlayerTest, DeclarableWinIsNotSearched) {
  GameState win(test::stateFromSfen("RBGGGG3/SSSS5/4K4/9/9/9/9/9/4k4 b RB 1"));
  FakeSearchPlayer player(answer(MOVE_INVALID));
  const MoveWithComment result = player.selectBestMove(win, MoveClock{600000, 0, 0});
  EXPECT_EQ(result.move, MOVE_DECLARE_WIN);
  EXPECT_EQ(result.value, 0);
  EXPECT_TRUE(result.moves.empty());
  EXPECT_EQ(result.root_key, hash::HashKey());
  EXPECT_TRUE(player.runs.empty());
  EXPECT_EQ(player.table(), nullptr);
  for (const MoveWithComment& saved : player.savedResults()) EXPECT_EQ(saved.move, MOVE_INVALID);
}

TEST_F(SearchPlayerTest, MoveChoiceFallsBackToALegalMove) {
  const Move p76 = test::usiMove(game, "7g7f");
  const Move p26 = test::usiMove(game, "2g2f");
  const Move p56 = test::usiMove(game, "5g5f");
  // A move of WHITE's: not legal here.
  const Move illegal = Move(Position(3, 3), Position(3, 4), PAWN, PTYPE_EMPTY, false, WHITE);
  struct Case {
    const char* name;
    Move searched, reported, quiescence;
    std::vector<Move> skipped;
    Move expected;
  } cases[] = {
      {"the searched move", p56, p76, p26, {}, p56},
      {"the last reported line", MOVE_INVALID, p76, p26, {}, p76},
      {"the quiescence move", MOVE_INVALID, MOVE_INVALID, p26, {}, p26},
      {"a skipped reported move", MOVE_INVALID, p76, p26, {p76}, p26},
      {"an illegal reported move", MOVE_INVALID, illegal, p26, {}, p26},
      {"a pass is no move", Move::makePass(BLACK), MOVE_INVALID, p26, {}, p26},
  };
  for (const Case& c : cases) {
    FakeSearchPlayer player([&](search::SearchTimer&, SearchRun& run, MoveWithComment&) {
      run.lastReportedMove = c.reported;
      run.quiescenceMove = c.quiescence;
      return c.searched;
    });
    move_generation::MoveVector skipped;
    for (Move m : c.skipped) skipped.push_back(m);
    player.setExcludedRootMoves(&skipped);
    EXPECT_EQ(player.selectBestMove(game, MoveClock{600000, 0, 0}).move, c.expected) << c.name;
  }
}

TEST_F(SearchPlayerTest, FallbackSkipsExcludedMovesToTheFirstLegalOne) {
  move_generation::MoveVector legal;
  move_generation::generateLegalMoves(game.state(), legal);
  ASSERT_GE(legal.size(), 3u);
  move_generation::MoveVector skipped;
  skipped.push_back(legal[0]);
  skipped.push_back(legal[1]);
  FakeSearchPlayer player([&](search::SearchTimer&, SearchRun& run, MoveWithComment&) {
    run.quiescenceMove = legal[0];
    return MOVE_INVALID;
  });
  player.setExcludedRootMoves(&skipped);
  EXPECT_EQ(player.selectBestMove(game, MoveClock{600000, 0, 0}).move, legal[2]);
  // A search answers what it found; only the move request falls back.
  EXPECT_EQ(player.search(game, {1000, 1000}).move, MOVE_INVALID);

  // Every legal move skipped, or none at all: nothing to play.
  move_generation::MoveVector all(legal);
  player.setExcludedRootMoves(&all);
  EXPECT_EQ(player.selectBestMove(game, MoveClock{600000, 0, 0}).move, MOVE_INVALID);
  GameState mated(test::stateFromSfen("4k4/4G4/4P4/9/9/9/9/9/4K4 w - 1"));
  player.setExcludedRootMoves(nullptr);
  EXPECT_EQ(player.selectBestMove(mated, MoveClock{600000, 0, 0}).move, MOVE_INVALID);
}

TEST_F(SearchPlayerTest, FailuresLeaveThePlayerUsable) {
  FakeSearchPlayer player(answer(test::usiMove(game, "7g7f")));
  player.failingSearchers = 1;
  {
    test::StderrCapture capture;
    const MoveWithComment result = player.search(game, {10000, 10000});
    EXPECT_EQ(capture.text(), "panic. allocation of FakeSearcher failed\n");
    EXPECT_EQ(result.move, MOVE_INVALID);
    EXPECT_EQ(result.root_key, hash::HashKey::fromState(game.state()));
  }
  EXPECT_TRUE(player.runs.empty());
  EXPECT_EQ(player.searchStartTime(), 0);
  EXPECT_EQ(player.runningSearcher(), nullptr);
  EXPECT_EQ(player.savedResults()[0].move, MOVE_INVALID);

  // An exception out of the search passes, clears the searching flag and saves nothing.
  player.step = [](search::SearchTimer&, SearchRun&, MoveWithComment&) -> Move { throw container::TableFull(); };
  EXPECT_THROW(player.search(game, {10000, 10000}), container::TableFull);
  EXPECT_FALSE(player.searchInProgress());
  EXPECT_EQ(player.savedResults()[0].move, MOVE_INVALID);

  player.step = answer(test::usiMove(game, "7g7f"));
  EXPECT_EQ(player.selectBestMove(game, MoveClock{600000, 0, 0}).move, test::usiMove(game, "7g7f"));
}

// Back-to-back searches, some ending in an exception, against a thread that stops them and reads
// and changes their time: every operation reaches a live record or none.
TEST_F(SearchPlayerTest, CrossThreadOperationsDuringBackToBackSearches) {
  std::atomic<bool> done{false};
  int round = 0;
  FakeSearchPlayer player([&](search::SearchTimer& searcher, SearchRun&, MoveWithComment&) -> Move {
    for (int i = 0; i < 200 && !searcher.common->stopFlag.load(); ++i) std::this_thread::yield();
    if (++round % 5 == 0) throw container::TableFull();
    return MOVE_INVALID;
  });
  test::StderrCapture quiet;
  std::thread other([&] {
    while (!done.load()) {
      player.stopSearchNow();
      player.setTimeLimits({1000, 2000});
      player.setNextIterationCoefficient(1.5);
      (void)player.searchStartTime();
    }
  });
  for (int i = 0; i < 300; ++i) {
    player.clearStopRequest();
    try {
      player.search(game, {10000, 10000});
    } catch (const container::TableFull&) {}
    EXPECT_FALSE(player.searchInProgress());
  }
  done = true;
  other.join();
}

}  // namespace
}  // namespace zuk::game_playing

namespace zuk::game_playing {
namespace {

// Every answer is preceded by a scored line that begins with it: a move chosen
// without a search (too little time, a stop before the search) gets a line of its own in USI mode,
// and none while the player is silent (a run on the opponent's time).
using test::FakeSearchPlayer;

TEST(SearchPlayerFallbackLineTest, AnAnswerWithoutASearchHasALineOfItsOwn) {
  const GameState game(test::stateFromSfen("8k/9/9/9/9/9/9/9/K8 b - 1"));
  struct Case {
    bool silent;
    bool stopped;
  } cases[] = {{false, false}, {false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.silent);
    SCOPED_TRACE(c.stopped);
    LibraryConfig::setUsiMode(true);
    FakeSearchPlayer player;
    player.setSilent(c.silent);
    test::StderrCapture quiet;
    if (c.stopped) player.stopSearchNow();
    std::string output;
    misc::captureOutputLinesForTesting(&output);
    // Each case is an answer of its own, whatever lines the tests before it wrote.
    search::UsiMonitor::beginAnswer();
    // Without a stop the clock leaves no time for a search: 30 ms of byoyomi.
    const MoveWithComment answer = player.selectBestMove(game, MoveClock{0, 0, c.stopped ? 10000 : 30});
    misc::captureOutputLinesForTesting(nullptr);
    LibraryConfig::setUsiMode(false);
    ASSERT_TRUE(answer.move.isNormal());
    EXPECT_TRUE(player.runs.empty());
    const std::string line =
        "info depth 0 seldepth 0 time 0 score cp 0 nodes 0 nps 0 pv " + record::usi::moveToStr(answer.move) + "\n";
    EXPECT_EQ(output, c.silent ? "" : line);
  }
}

}  // namespace
}  // namespace zuk::game_playing

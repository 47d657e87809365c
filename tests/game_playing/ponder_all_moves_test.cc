#include "game_playing/ponder_all_moves.h"

#include "core/library_config.h"
#include "core/table_full.h"
#include "game_playing/ponder_fixture.h"
#include "game_playing/ponder_search_all_moves.h"
#include "misc/non_block_delete.h"
#include "state/hash_key.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <new>

namespace zuk::game_playing {
namespace {

using test::FakeSearchPlayer;
using SearchAllMoves = SpeculativeAllMoves::SearchAllMoves;

int threadCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++count;
  return count;
}

class SpeculativeAllMovesTest : public ::testing::Test {
 protected:
  std::shared_ptr<GameState> game = std::make_shared<GameState>(test::stateFromSfen(test::TWO_REPLIES_SFEN));
  test::SearchScript script;
  FakeSearchPlayer player{script.step()};
  test::StillSearchClock clock;
  test::Gate searching;

  Move move(const std::string& csa) const { return test::csaMove(*game, csa); }
  // Generator searches answer the first legal move left; reply searches answer the king's step
  // unless the test has a reply hook.
  void script_(std::function<Move(search::SearchTimer&)> reply) {
    script.hook = [this, reply](search::SearchTimer& timer, bool generator) -> Move {
      if (generator) return MOVE_INVALID;
      return reply ? reply(timer) : move("+9998OU");
    };
  }
  // A reply search that lets the test in and runs until it is asked to stop.
  void replyUntilStopped(std::atomic<bool>* stopped = nullptr) {
    script_([this, stopped](search::SearchTimer& timer) {
      searching.open();
      const bool wasStopped = test::waitForStopRequest(timer);
      if (stopped) stopped->store(wasStopped);
      return move("+9998OU");
    });
  }
};

TEST_F(SpeculativeAllMovesTest, ANewModelAndItsSwitch) {
  SpeculativeAllMoves model;
  EXPECT_EQ(model.searchedKey(), hash::HashKey());
  EXPECT_FALSE(model.hasThread());
  EXPECT_EQ(model.current(), nullptr);
  EXPECT_EQ(model.seconds(), -1);
  EXPECT_FALSE(model.hasByoyomi());
  EXPECT_TRUE(model.enabled());

  struct Case {
    int value;
    bool enabled;
  } cases[] = {{0, false}, {1, true}, {-3, false}, {7, true}};
  for (const Case& c : cases) {
    model.setEnabled(c.value);
    EXPECT_EQ(model.enabled(), c.enabled) << c.value;
  }
  model.setEnabled(0);
  model.startSpeculative(game, player);
  EXPECT_EQ(model.searchedKey(), hash::HashKey());
  EXPECT_FALSE(model.hasThread());
  EXPECT_EQ(model.current(), nullptr);
}

TEST_F(SpeculativeAllMovesTest, ARunPredictsEveryMoveOnceAndKeepsEachReply) {
  script_({});
  std::vector<std::int32_t> statuses;
  SpeculativeAllMoves model([&](std::int32_t status) { statuses.push_back(status); });
  test::StderrCapture capture;
  model.startSpeculative(game, player);
  EXPECT_EQ(model.searchedKey(), hash::HashKey::fromState(game->state()));
  ASSERT_NE(model.current(), nullptr);
  test::waitFinished(*model.current());
  const std::string text = capture.text();

  const std::vector<std::int32_t> onePrediction = {2, 3, 2, 1, 4, 5, 4, 1};
  std::vector<std::int32_t> expected = {1};
  for (int i = 0; i < 2; ++i) expected.insert(expected.end(), onePrediction.begin(), onePrediction.end());
  expected.insert(expected.end(), {2, 3, 2, 1, 6});
  EXPECT_EQ(statuses, expected);

  // Both king moves, in the order predicted, each with its reply; one table line per prediction.
  const auto& results = model.results();
  ASSERT_EQ(results.size(), 2u);
  const Move first =
      text.find("prediction (-1) -1112OU") < text.find("prediction (-1) -1121OU") ? move("-1112OU") : move("-1121OU");
  const Move second = first == move("-1112OU") ? move("-1121OU") : move("-1112OU");
  ASSERT_NE(results.find(first), nullptr);
  ASSERT_NE(results.find(second), nullptr);
  EXPECT_EQ(results.find(first)->move, move("+9998OU"));
  const std::string firstPair = record::csa::moveToStr(first) + "=>+9998OU";
  const std::string secondPair = record::csa::moveToStr(second) + "=>+9998OU";
  EXPECT_NE(text.find("\n" + firstPair + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n" + firstPair + ", " + secondPair + "\nfinish\n"), std::string::npos) << text;
  EXPECT_EQ(test::countOccurrences(text, "prediction ("), 2);
  EXPECT_EQ(test::countOccurrences(text, "stopNow"), 0);

  // A finished run is asked to stop without a word, answers no search start and takes no limits,
  // and is joined without a stop request; the replies stay.
  test::StderrCapture quiet;
  model.stopAll();
  model.opponentMoved(first);
  EXPECT_TRUE(model.current()->stopRequested());
  EXPECT_EQ(model.current()->searchStartTime(), 0);
  model.current()->setTimeLimits({1000, 2000});
  model.clear();
  EXPECT_EQ(quiet.text(), "");
  EXPECT_FALSE(model.hasThread());
  EXPECT_EQ(model.current(), nullptr);
  EXPECT_EQ(model.results().size(), 2u);
  model.clear();
  EXPECT_EQ(quiet.text(), "");
}

// A waiter that tested the status under the run mutex and is about to sleep is woken by the end
// of the run, even when the run ends right after that test: the end waits for the mutex, so its
// notification comes when the waiter sleeps.
TEST_F(SpeculativeAllMovesTest, AWaiterThatJustTestedTheStatusWakesAtTheEnd) {
  script_({});
  test::Gate atEnd;
  test::Gate tested;
  test::Gate finished;
  int runningStores = 0;
  // The sixth RUNNING is the last store before FINISHED in a run of two predictions.
  SpeculativeAllMoves model([&](std::int32_t status) {
    if (status == RUNNING && ++runningStores == 6) {
      atEnd.open();
      tested.waitOpen();
    }
    if (status == FINISHED) finished.open();
  });
  test::StderrCapture quiet;
  model.startSpeculative(game, player);
  SearchAllMoves& record = *model.current();
  ASSERT_TRUE(atEnd.waitOpen());
  boost::unique_lock<boost::mutex> lock(record.mutex());
  ASSERT_NE(record.status(), FINISHED);
  // Give the run every chance to end between the test and the sleep.
  tested.open();
  if (finished.waitOpen(std::chrono::milliseconds(300)))
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // past its notification too
  const auto start = std::chrono::steady_clock::now();
  // The first sleep follows the test without another look, as in a waiter's loop.
  do {
    record.condition().timed_wait(lock, boost::posix_time::seconds(5));
  } while (record.status() != FINISHED && std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  EXPECT_EQ(record.status(), FINISHED);
}

TEST_F(SpeculativeAllMovesTest, AFailedStartIsReportedAndLeavesNoRun) {
  test::UncopyablePlayer uncopyable;
  SpeculativeAllMoves model;
  test::StderrCapture capture;
  model.startSpeculative(game, uncopyable);
  EXPECT_EQ(capture.text(), "setUp std::bad_alloc\nstartSpeculative std::bad_alloc");
  EXPECT_EQ(model.current(), nullptr);
  EXPECT_FALSE(model.hasThread());
  EXPECT_EQ(model.searchedKey(), hash::HashKey::fromState(game->state()));
}

// A stop while the opponent's move is predicted stores nothing; a stop while the reply is searched
// stores the reply. Neither writes the table or "finish".
TEST_F(SpeculativeAllMovesTest, AStopDuringASearchOfTheRunEndsIt) {
  struct Case {
    bool inGenerator;
    const char* line;
    std::size_t stored;
  } cases[] = {{true, "stopNow 3\n", 0}, {false, "stopNow 5\n", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    searching.close();
    std::atomic<bool> stopped{false};
    script.hook = [&](search::SearchTimer& timer, bool generator) {
      if (generator != c.inGenerator) return generator ? MOVE_INVALID : move("+9998OU");
      searching.open();
      stopped = test::waitForStopRequest(timer);
      return generator ? MOVE_INVALID : move("+9998OU");
    };
    SpeculativeAllMoves model;
    test::StderrCapture capture;
    model.startSpeculative(game, player);
    ASSERT_TRUE(searching.waitOpen());
    model.stopAll();
    test::waitFinished(*model.current());
    model.clear();
    const std::string text = capture.text();
    EXPECT_TRUE(stopped.load());
    EXPECT_EQ(test::countOccurrences(text, "stopNow"), 1) << text;
    EXPECT_EQ(test::countOccurrences(text, c.line), 1) << text;
    EXPECT_EQ(test::countOccurrences(text, "prediction"), static_cast<int>(c.stored)) << text;
    EXPECT_EQ(test::countOccurrences(text, "=>"), 0) << text;
    EXPECT_EQ(test::countOccurrences(text, "finish"), 0) << text;
    EXPECT_EQ(model.results().size(), c.stored);
  }
}

TEST_F(SpeculativeAllMovesTest, ARunningReplySearchIsRetimedThroughTheRecord) {
  test::Gate retimed;
  std::vector<TimeLimits> limitsSeen;
  script_([&](search::SearchTimer& timer) {
    searching.open();
    retimed.waitOpen();
    limitsSeen.push_back({timer.common->standardTime.load(), timer.common->maxTime.load()});
    return move("+9998OU");
  });
  SpeculativeAllMoves model;
  test::StderrCapture quiet;
  model.startSpeculative(game, player);
  ASSERT_TRUE(searching.waitOpen());
  SearchAllMoves& record = *model.current();
  record.setTimeLimits({3000, 9000});
  // The still clock of the searches: the reply search started at its reading.
  EXPECT_EQ(record.searchStartTime(), 1000000);
  retimed.open();
  test::waitFinished(record);
  ASSERT_EQ(limitsSeen.size(), 2u);
  EXPECT_EQ(limitsSeen[0], (TimeLimits{3000, 9000}));
}

TEST_F(SpeculativeAllMovesTest, AStopBetweenStepsFindsNoSearchToStop) {
  script_({});
  std::atomic<int> runningStores{0};
  SpeculativeAllMoves* models = nullptr;
  SpeculativeAllMoves model([&](std::int32_t status) {
    // The second RUNNING is the one stored after the first prediction, between two steps.
    if (status == RUNNING && ++runningStores == 2) models->current()->stopNow();
  });
  models = &model;
  test::StderrCapture capture;
  model.startSpeculative(game, player);
  test::waitFinished(*model.current());
  const std::string text = capture.text();
  EXPECT_EQ(text.rfind("stopNow 1\nSearchPlayer not searching ", 0), 0u) << text;
  EXPECT_EQ(text.substr(text.size() - 19), "stop search failed\n") << text;
  EXPECT_EQ(test::countOccurrences(text, "prediction"), 0) << text;
  EXPECT_EQ(model.results().size(), 0u);
}

TEST_F(SpeculativeAllMovesTest, TheOpponentsMoveKeepsOnlyTheSearchOfThatMove) {
  struct Case {
    bool samePrediction;
    const char* lines;
  } cases[] = {{true, ""}, {false, "stopNow 5\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.samePrediction);
    test::Gate searchingHere;
    test::Gate release;
    std::atomic<bool> stopped{false};
    script_([&](search::SearchTimer& timer) {
      searchingHere.open();
      release.waitOpen();
      stopped = timer.common->stopFlag.load();
      return move("+9998OU");
    });
    LibraryConfig::setUsiMode(true);
    LibraryConfig::setUsiSilent(true);
    SpeculativeAllMoves model;
    model.startSpeculative(game, player);
    ASSERT_TRUE(searchingHere.waitOpen());
    SearchAllMoves& record = *model.current();
    const Move predicted = record.currentMove();
    ASSERT_TRUE(predicted.isNormal());
    const Move other = predicted == move("-1112OU") ? move("-1121OU") : move("-1112OU");
    {
      test::StderrCapture capture;
      model.opponentMoved(c.samePrediction ? predicted : other);
      EXPECT_EQ(capture.text(), c.lines);
    }
    EXPECT_TRUE(record.stopRequested());
    // Only the run's own searcher is heard again; the process-wide silence is left alone.
    EXPECT_TRUE(LibraryConfig::usiSilent());
    EXPECT_EQ(record.searcher()->config().silent.get(), !c.samePrediction);
    // Otherwise the coefficient stays where the generator's move choice on byoyomi put it.
    EXPECT_EQ(record.searcher()->config().nextIterationCoefficient, c.samePrediction ? 4.0 : 1.0);
    EXPECT_EQ(record.searcher()->config().verbosity, c.samePrediction ? 2 : 1);
    release.open();
    test::waitFinished(record);
    EXPECT_EQ(stopped.load(), !c.samePrediction);
    // The kept search's reply is there; no further prediction was made.
    EXPECT_EQ(model.results().size(), 1u);
    ASSERT_NE(model.results().find(predicted), nullptr);
    EXPECT_EQ(model.results().find(predicted)->move, move("+9998OU"));
    LibraryConfig::setUsiMode(false);
    LibraryConfig::setUsiSilent(false);
  }
}

TEST_F(SpeculativeAllMovesTest, WithoutARunTheOpponentsMoveAndStopsDoNothing) {
  SpeculativeAllMoves model;
  test::StderrCapture capture;
  model.opponentMoved(move("-1112OU"));
  model.stopAll();
  model.clear();
  EXPECT_EQ(capture.text(), "");
}

TEST_F(SpeculativeAllMovesTest, AFailedReplySearchStopsTheRunAndTakesTheMoveBack) {
  script_([](search::SearchTimer&) -> Move { throw container::TableFull(); });
  SpeculativeAllMoves model;
  test::StderrCapture capture;
  model.startSpeculative(game, player);
  SearchAllMoves& record = *model.current();
  test::waitFinished(record);
  const std::string text = capture.text();
  EXPECT_EQ(text.substr(text.size() - 39), "error in speculative thread table full\n") << text;
  EXPECT_EQ(test::countOccurrences(text, "=>"), 0);
  EXPECT_TRUE(record.stopRequested());
  EXPECT_EQ(hash::HashKey::fromState(record.game()->state()), hash::HashKey::fromState(game->state()));
  ASSERT_EQ(model.results().size(), 1u);
}

// Runs take kept threads: a run starts on an idle one, and a thread is made only while every kept
// one still has a run.
TEST_F(SpeculativeAllMovesTest, ClearAndDestructionJoinTheThread) {
  {
    // The library's background deletion runs on a thread of its own for good, and so does the
    // kept thread of the warm-up's run.
    script_({});
    SpeculativeAllMoves warmUp;
    test::StderrCapture quiet;
    warmUp.startSpeculative(game, player);
    warmUp.clear();
    misc::NonBlockDelete::instance();
  }
  const int baseline = threadCount();
  std::atomic<bool> stopped{false};
  replyUntilStopped(&stopped);
  test::StderrCapture capture;
  std::weak_ptr<SearchAllMoves> firstRecord;
  {
    SpeculativeAllMoves model;
    model.startSpeculative(game, player);
    ASSERT_TRUE(searching.waitOpen());
    EXPECT_EQ(threadCount(), baseline);
    model.clear();
    EXPECT_EQ(threadCount(), baseline);
    EXPECT_TRUE(stopped.load());
    EXPECT_FALSE(model.hasThread());
    EXPECT_EQ(model.current(), nullptr);

    // A second start while a run searches: the old run is asked to stop and set aside, not
    // waited for (the start comes on the move's clock); it is joined once it has ended.
    stopped = false;
    searching.close();
    model.startSpeculative(game, player);
    ASSERT_TRUE(searching.waitOpen());
    firstRecord = model.current();
    searching.close();
    model.startSpeculative(game, player);
    EXPECT_EQ(model.setAsideRuns(), 1u);
    EXPECT_FALSE(firstRecord.expired());
    ASSERT_NE(model.current(), nullptr);
    ASSERT_TRUE(searching.waitOpen());
    // The run set aside still has its thread: the new one needs another.
    EXPECT_EQ(threadCount(), baseline + 1);
    for (int i = 0; i < 20000 && !stopped.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(stopped.load());
    stopped = false;
  }
  // The destructor stopped the search and joined both runs, the one set aside too; their threads
  // are kept for the next runs.
  EXPECT_TRUE(stopped.load());
  EXPECT_TRUE(firstRecord.expired());
  EXPECT_EQ(threadCount(), baseline + 1);
  const std::size_t made = RunThread::threadsMade();
  SpeculativeAllMoves next;
  next.startSpeculative(game, player);
  next.clear();
  EXPECT_EQ(RunThread::threadsMade(), made);
}

TEST_F(SpeculativeAllMovesTest, ManyStartsStopsAndClears) {
  SpeculativeAllMoves model;
  test::StderrCapture quiet;
  script_({});
  for (int i = 0; i < 40; ++i) {
    model.startSpeculative(game, player);
    switch (i % 4) {
      case 0: model.stopAll(); break;
      case 1: model.opponentMoved(move("-1112OU")); break;
      case 2: model.opponentMoved(move("-1121OU")); break;
      default: break;
    }
    model.clear();
    EXPECT_FALSE(model.hasThread());
    EXPECT_LE(model.results().size(), 2u);
  }
}

}  // namespace
}  // namespace zuk::game_playing

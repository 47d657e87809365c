// The process's timer thread on the real clock: it raises each search's flag at that search's own
// deadline, moves a deadline when the limits change, forgets a record that goes away, and its flag
// stops a search whose nodes come too slowly ever to reach the next reading of the clock. Real time
// passes in these tests, so they bound nothing tightly: a deadline is never met early, and a hang
// is bounded by seconds.
#include "search/deadline_timer.h"

#include "core/no_more_time.h"
#include "search/search_timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

namespace zuk::search {
namespace {

constexpr std::int64_t HANG_MS = 10000;

// Waits for the flag; the steady clock when it was seen, or -1 past the hang bound.
std::int64_t waitForFlag(const std::atomic<bool>& flag) {
  const std::int64_t giveUp = deadline_timer::steadyNow() + HANG_MS;
  while (!flag.load()) {
    if (deadline_timer::steadyNow() > giveUp) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return deadline_timer::steadyNow();
}

TEST(DeadlineTimerTest, EachFlagRisesAtItsOwnDeadlinesAndNotAfterACancel) {
  std::atomic<bool> early{false}, late{false}, cancelled{false};
  const int before = deadline_timer::pendingCount();
  const std::int64_t now = deadline_timer::steadyNow();
  deadline_timer::schedule(late, now + 60, deadline_timer::NONE);
  deadline_timer::schedule(early, now + 20, now + 80);
  deadline_timer::schedule(cancelled, now + 20, now + 40);
  deadline_timer::cancel(cancelled);
  const std::int64_t earlySeen = waitForFlag(early);
  EXPECT_GE(earlySeen, now + 20);
  early = false;
  const std::int64_t lateSeen = waitForFlag(late);
  EXPECT_GE(lateSeen, now + 60);
  EXPECT_GE(waitForFlag(early), now + 80) << "the second deadline raises the flag again";
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(cancelled);
  EXPECT_EQ(deadline_timer::pendingCount(), before) << "passed deadlines are dropped";
}

// A limit set below the time already spent (a run retimed late) is flagged by the caller itself, so
// that no wake-up of the timer thread comes on its way; a later deadline stays pending.
TEST(DeadlineTimerTest, ADeadlineAlreadyPassedIsFlaggedBeforeScheduleReturns) {
  const int before = deadline_timer::pendingCount();
  const std::int64_t now = deadline_timer::steadyNow();
  const struct {
    const char* name;
    std::int64_t first, second;
    int pending;
  } cases[] = {
      {"both passed", now - 5, now - 1, 0},
      {"the first passed, the second to come", now - 5, now + 60000, 1},
  };
  for (const auto& c : cases) {
    std::atomic<bool> flag{false};
    deadline_timer::schedule(flag, c.first, c.second);
    EXPECT_TRUE(flag) << c.name;
    EXPECT_EQ(deadline_timer::pendingCount(), before + c.pending) << c.name;
    deadline_timer::cancel(flag);
  }
}

TEST(DeadlineTimerTest, ScheduleReplacesTheFlagsDeadlines) {
  std::atomic<bool> flag{false};
  const int before = deadline_timer::pendingCount();
  const std::int64_t now = deadline_timer::steadyNow();
  deadline_timer::schedule(flag, now + 30, deadline_timer::NONE);
  deadline_timer::schedule(flag, now + 400, deadline_timer::NONE);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The flag first, then the clock: a flag raised by the second deadline is read before a clock
  // past it.
  const bool raised = flag;
  if (deadline_timer::steadyNow() < now + 400) {
    EXPECT_FALSE(raised) << "the first deadline is gone";
  }
  EXPECT_GE(waitForFlag(flag), now + 400);
  deadline_timer::schedule(flag, now + 10000, deadline_timer::NONE);
  EXPECT_EQ(deadline_timer::pendingCount(), before + 1);
  deadline_timer::schedule(flag, deadline_timer::NONE, deadline_timer::NONE);
  EXPECT_EQ(deadline_timer::pendingCount(), before) << "no deadline left: nothing pending";
}

// A search whose nodes never reach the next reading of the clock (a poll that sees the same count
// again and again, a millisecond apart) stops once the timer raises its flag past the maximum.
struct FrozenSearch {
  std::unique_ptr<SearchTimer> timer = std::make_unique<SearchTimer>();
  std::int64_t polls = 0;

  // Polls until the search stops; the steady clock then, or -1 past the hang bound.
  std::int64_t run(std::int64_t bound = HANG_MS) {
    timer->pollStop(1);
    const std::int64_t giveUp = deadline_timer::steadyNow() + bound;
    try {
      while (deadline_timer::steadyNow() <= giveUp) {
        ++polls;
        timer->pollStop(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    } catch (const misc::NoMoreTime&) {
      return deadline_timer::steadyNow();
    }
    return -1;
  }
};

TEST(DeadlineTimerTest, TheFlagStopsASearchThatNeverReachesItsNextClockReading) {
  for (const bool settled : {true, false}) {
    FrozenSearch search;
    const std::int64_t started = deadline_timer::steadyNow();
    search.timer->common->startSearch();
    search.timer->common->setTimeLimits(settled ? 40 : 20, 80);
    search.timer->common->stable = settled;
    const std::int64_t stopped = search.run();
    ASSERT_NE(stopped, -1) << settled;
    EXPECT_GE(stopped - started, settled ? 40 : 80) << settled;
    EXPECT_EQ(search.timer->common->stopReason, SearchTimerCommon::TIME_OR_NODES) << settled;
  }
}

// The player changes the limits while the search runs (a ponderhit from the command thread): the
// deadline moves with them, nearer or further.
TEST(DeadlineTimerTest, NewLimitsMoveTheDeadline) {
  {
    FrozenSearch search;
    const std::int64_t started = deadline_timer::steadyNow();
    search.timer->common->startSearch();
    search.timer->common->setTimeLimits(3600000, 3600000);
    const std::shared_ptr<SearchTimerCommon> common = search.timer->common;
    std::thread player([common] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      common->setTimeLimits(60, 60);
    });
    const std::int64_t stopped = search.run();
    player.join();
    ASSERT_NE(stopped, -1) << "the nearer deadline stops the search";
    EXPECT_GE(stopped - started, 60);
  }
  {
    SearchTimer timer;
    timer.common->startSearch();
    timer.common->setTimeLimits(30, 30);
    timer.common->setTimeLimits(3600000, 3600000);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(timer.common->testNow) << "the earlier deadline was replaced";
  }
}

// A record that goes away while its deadline is pending takes the deadline with it: the timer
// never writes into it (AddressSanitizer would see the write).
TEST(DeadlineTimerTest, ARecordDestroyedBeforeItsDeadlineIsForgotten) {
  const int before = deadline_timer::pendingCount();
  {
    SearchTimer timer;
    timer.common->startSearch();
    timer.common->setTimeLimits(20, 30);
    EXPECT_EQ(deadline_timer::pendingCount(), before + 1);
  }
  EXPECT_EQ(deadline_timer::pendingCount(), before);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
}

}  // namespace
}  // namespace zuk::search

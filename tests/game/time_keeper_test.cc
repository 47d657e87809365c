/*
 * Tests three clock helpers. standardMoveSeconds turns seconds left into a per-move budget that
 * steps up at fixed bounds. TimeKeeper keeps both clocks as a history that pushMove and popMove
 * walk forward and back. formatCTime writes a time in the C library's calendar form into a
 * caller's buffer. The formatting fixture pins TZ to UTC in SetUp and restores it in TearDown, so
 * each expected text is fixed.
 */
#include "game/time_keeper.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace zuk::game_playing {
namespace {

TEST(StandardMoveSecondsTest, EachStepStartsAtItsBound) {
  struct Case {
    int secondsLeft;
    int expected;
  };
  // Each bound comes paired with the value just below it (89 gives 1, 90 gives 4), so an
  // off-by-one at any step fails. INT_MIN and INT_MAX check that the extremes stay on the first
  // and last steps.
  const Case cases[] = {
      {INT_MIN, 1}, {-5, 1},     {0, 1},      {89, 1},     {90, 4},       {119, 4},       {120, 8},
      {179, 8},     {180, 15},   {239, 15},   {240, 22},   {359, 22},     {360, 30},      {479, 30},
      {480, 42},    {599, 42},   {600, 55},   {719, 55},   {720, 67},     {1499, 67},     {1500, 135},
      {3599, 135},  {3600, 270}, {7199, 270}, {7200, 600}, {100000, 600}, {INT_MAX, 600},
  };
  for (const Case& c : cases) EXPECT_EQ(standardMoveSeconds(c.secondsLeft), c.expected) << c.secondsLeft;
}

TEST(TimeKeeperTest, FollowsBothClocksMoveByMove) {
  TimeKeeper keeper(600, 600);
  struct Step {
    Player mover;
    int seconds;
    int blackLeft;
    int whiteLeft;
  };
  // Each row holds the clocks after that move. White spending 600 with 555 left gives -45, so time
  // left goes negative instead of stopping at zero, and timeUsed becomes 645.
  const Step steps[] = {
      {BLACK, 30, 570, 600},
      {WHITE, 45, 570, 555},
      {BLACK, 0, 570, 555},
      {WHITE, 600, 570, -45},
  };
  for (const Step& s : steps) {
    keeper.pushMove(s.mover, s.seconds);
    EXPECT_EQ(keeper.timeLeft(BLACK), s.blackLeft);
    EXPECT_EQ(keeper.timeLeft(WHITE), s.whiteLeft);
    EXPECT_EQ(keeper.timeUsed(BLACK), 600 - s.blackLeft);
    EXPECT_EQ(keeper.timeUsed(WHITE), 600 - s.whiteLeft);
    EXPECT_EQ(keeper.initialTime(BLACK), 600);
  }
  // Each pop must restore the row before it, from the third back to the first. The separate pop
  // after the loop then takes back the first move.
  for (int i = static_cast<int>(std::size(steps)) - 1; i > 0; --i) {
    keeper.popMove();
    EXPECT_EQ(keeper.timeLeft(BLACK), steps[i - 1].blackLeft);
    EXPECT_EQ(keeper.timeLeft(WHITE), steps[i - 1].whiteLeft);
  }
  keeper.popMove();
  EXPECT_EQ(keeper.timeLeft(BLACK), 600);
  EXPECT_EQ(keeper.timeLeft(WHITE), 600);
  // The starting clock cannot be taken back: the queries would have nothing to read.
  EXPECT_THROW(keeper.popMove(), std::logic_error);
  EXPECT_EQ(keeper.timeLeft(WHITE), 600);
}

TEST(TimeKeeperTest, DefaultAndReset) {
  TimeKeeper keeper;
  EXPECT_EQ(keeper.timeLeft(BLACK), 1500);
  EXPECT_EQ(keeper.timeLeft(WHITE), 1500);
  keeper.pushMove(BLACK, 10);
  // reset also drops the pushed move, so the popMove below has only the starting clock and throws.
  keeper.reset(300, 200);
  EXPECT_EQ(keeper.initialTime(BLACK), 300);
  EXPECT_EQ(keeper.initialTime(WHITE), 200);
  EXPECT_EQ(keeper.timeUsed(BLACK), 0);
  EXPECT_THROW(keeper.popMove(), std::logic_error);
}

// Local time is pinned to UTC for the formatting tests, so the texts are known.
class CTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    hadTz_ = tz != nullptr;
    if (hadTz_) savedTz_ = tz;
    // The overwrite flag replaces any existing TZ, and tzset makes the C library reread it before
    // formatting.
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (hadTz_)
      setenv("TZ", savedTz_.c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  // Records whether TZ existed, so TearDown unsets it rather than leaving an empty value.
  bool hadTz_ = false;
  std::string savedTz_;
};

TEST_F(CTimeTest, WritesTheCalendarForm) {
  struct Case {
    std::time_t time;
    const char* text;
  };
  const Case cases[] = {
      {0, "Thu Jan  1 00:00:00 1970\n"},
      {1234567890, "Fri Feb 13 23:31:30 2009\n"},
      {951782400, "Tue Feb 29 00:00:00 2000\n"},
      {4102444799, "Thu Dec 31 23:59:59 2099\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(formatCTime(c.time), c.text);
    CTimeBuffer buffer;
    const char* text = formatCTime(&c.time, buffer);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, c.text);
    // The returned pointer must be the caller's buffer, not some shared storage.
    EXPECT_EQ(text, buffer.data());
    // The C library's own form, as the reference.
    char reference[64];
    ASSERT_NE(ctime_r(&c.time, reference), nullptr);
    EXPECT_STREQ(text, reference);
  }
}

TEST_F(CTimeTest, UnrepresentableTimeGivesNoText) {
  CTimeBuffer buffer;
  EXPECT_EQ(formatCTime(nullptr, buffer), nullptr);
  // The largest time_t has no calendar form: the pointer overload gives null and the string
  // overload an empty text.
  const std::time_t far = std::numeric_limits<std::time_t>::max();
  EXPECT_EQ(formatCTime(&far, buffer), nullptr);
  EXPECT_EQ(formatCTime(far), "");
}

// With a shared result buffer, one thread's text would show up in another's result.
TEST_F(CTimeTest, ThreadsFormattingAtOnceKeepTheirOwnTexts) {
  const std::time_t times[] = {0, 1234567890};
  const std::string expected[] = {"Thu Jan  1 00:00:00 1970\n", "Fri Feb 13 23:31:30 2009\n"};
  std::vector<std::thread> threads;
  int wrong[2] = {0, 0};
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&, t] {
      CTimeBuffer buffer;
      // Many rounds give the two threads room to overlap. Each thread counts only in its own slot
      // of wrong.
      for (int i = 0; i < 20000; ++i) {
        const char* text = formatCTime(&times[t], buffer);
        if (text == nullptr || expected[t] != text) ++wrong[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong[0], 0);
  EXPECT_EQ(wrong[1], 0);
}

}  // namespace
}  // namespace zuk::game_playing

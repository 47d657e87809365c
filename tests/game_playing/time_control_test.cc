#include "game_playing/time_control.h"

#include "eval/king_area_progress.h"
#include "game/game_fixture.h"
#include "search/search_timer.h"
#include "support/stderr_capture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zuk::game_playing {
namespace {

// The opening position (total stage 0).
constexpr const char* OPENING = "startpos";
// BLACK holds WHITE's rook: the kings are hardly touched yet (total stage 1).
constexpr const char* EARLY_ATTACK = "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b R 1";
// BLACK holds every piece: WHITE's king is at the last stage (total and side stage 15).
constexpr const char* END_GAME = "4k4/9/9/9/9/9/9/9/4K4 b 2R2B4G4S4N4L18P 1";

// The total stage and the higher side stage of a position, by the stage rule (sum / 8, at most 15).
std::pair<int, int> stagesOf(const GameState& game) {
  const eval::KingAreaProgress progress(game.state());
  const int p0 = progress.progress(0);
  const int p1 = progress.progress(1);
  return {std::min((p0 + p1) / 8, 15), std::min(std::max(p0, p1) / 8, 15)};
}

TEST(TimeControlTest, LimitsFromTheClock) {
  struct Case {
    const char* name;
    const char* sfen;
    const char* moves;
    int limit, elapsed, byoyomi, margin;
    TimeLimits expected;
  } cases[] = {
      // 600 - 240 reserved = 360 s: 30 s standard, cut to 600 / 60 = 10 s in the opening; the
      // maximum is min(max(10, 300), 50).
      {"opening", OPENING, "", 600, 0, 0, 0, {10000, 50000}},
      {"opening, long game", OPENING, "", 1500, 0, 0, 0, {25000, 125000}},
      // 329 - 240 = 89 s left: 1 s. One move played keeps one second less in reserve: 90 s, 4 s.
      {"reserve, no move played", OPENING, "", 329, 0, 0, 0, {1000, 5000}},
      {"reserve, one move played", OPENING, "7g7f", 329, 0, 0, 0, {4000, 20000}},
      {"one second after the reserve", OPENING, "", 241, 0, 0, 0, {1000, 5000}},
      // Clocks that grew: 700 s remain.
      {"negative elapsed", OPENING, "", 600, -100, 0, 0, {10000, 50000}},
      // The early-attack rule: min(30, 600 * 38 / 1500 = 15).
      {"early attack", EARLY_ATTACK, "", 600, 0, 0, 0, {15000, 75000}},
      // The end game doubles the standard while 40 % of the main time is left: 240 s after the
      // reserve at elapsed 120 (2 x 22 s), 239 s at elapsed 121 (15 s).
      {"end game", END_GAME, "", 600, 0, 0, 0, {60000, 300000}},
      {"end game, 40 % left", END_GAME, "", 600, 120, 0, 0, {44000, 220000}},
      {"end game, less than 40 % left", END_GAME, "", 600, 121, 0, 0, {15000, 75000}},
      // Byoyomi: no reserve; the byoyomi alone when it exceeds the main time left.
      {"byoyomi only", OPENING, "", 0, 0, 10, 0, {10000, 10000}},
      {"byoyomi beyond the main time", OPENING, "", 600, 590, 30, 0, {30000, 30000}},
      {"byoyomi above the standard", OPENING, "", 300, 0, 30, 0, {30000, 150000}},
      // A negative byoyomi: -1 s standard, -5 s maximum; the search ends at its first test.
      {"negative byoyomi", OPENING, "", 600, 0, -1, 0, {-5000, -5000}},
      // The clock caps both limits: 1 s standard but only 1 s (or nothing) on the clock.
      {"one second on the clock", OPENING, "", 1, 0, 0, 0, {1000, 1000}},
      {"nothing on the clock", OPENING, "", 0, 0, 0, 0, {0, 0}},
      // The margin comes off the clock, not off limits well within it.
      {"margin, byoyomi only", OPENING, "", 0, 0, 10, 300, {9700, 9700}},
      {"margin, ample time", OPENING, "", 600, 0, 0, 300, {10000, 50000}},
      // A byoyomi that the seconds of an int cannot multiply by 1000.
      {"huge byoyomi", OPENING, "", 0, 0, 3000000, 0, {3000000000LL, 3000000000LL}},
  };
  for (const Case& c : cases) {
    GameState game(test::stateFromSfen(c.sfen));
    for (const std::string& move : test::words(c.moves)) game.pushMove(test::usiMove(game, move));
    EXPECT_EQ(assignTimeLimits(game, c.limit, c.elapsed, c.byoyomi, 0, c.margin), c.expected) << c.name;
  }
}

TEST(TimeControlTest, FixturesHaveTheirStages) {
  const std::pair<int, int> opening = stagesOf(GameState(test::stateFromSfen(OPENING)));
  EXPECT_EQ(opening.first, 0);
  const std::pair<int, int> early = stagesOf(GameState(test::stateFromSfen(EARLY_ATTACK)));
  EXPECT_GE(early.first, 1);
  EXPECT_LE(early.first, 3);
  const std::pair<int, int> end = stagesOf(GameState(test::stateFromSfen(END_GAME)));
  EXPECT_EQ(end.first, 15);
  EXPECT_GE(end.second, 13);
}

TEST(TimeControlTest, StandardSecondsAndLines) {
  struct Case {
    const char* sfen;
    int limit, elapsed, byoyomi;
    int seconds;
    const char* line;
  } cases[] = {
      {OPENING, 600, 0, 0, 10, "  time control progress0 limit 10\n"},
      // The line shows the cap before it is raised to 1.
      {OPENING, 0, -300, 0, 1, "  time control progress0 limit 0\n"},
      {EARLY_ATTACK, 600, 0, 0, 15, "  time control progress4 limit 15\n"},
      {END_GAME, 600, 0, 0, 60, "  time control endgame ext\n"},
      {OPENING, 600, 0, -1, -1, ""},
      {OPENING, 600, 590, 30, 30, ""},
  };
  for (const Case& c : cases) {
    GameState game(test::stateFromSfen(c.sfen));
    {
      test::StderrCapture silent;
      EXPECT_EQ(secondsForThisMove(game, c.limit, c.elapsed, c.byoyomi, 0), c.seconds) << c.sfen;
      EXPECT_EQ(silent.text(), "");
    }
    test::StderrCapture capture;
    EXPECT_EQ(secondsForThisMove(game, c.limit, c.elapsed, c.byoyomi, 1), c.seconds) << c.sfen;
    EXPECT_EQ(capture.text(), c.line) << c.sfen;
  }
}

TEST(TimeControlTest, ByoyomiExceedsMainTime) {
  EXPECT_TRUE(byoyomiExceedsMainTime(0, 0, 10));
  EXPECT_TRUE(byoyomiExceedsMainTime(600, 590, 30));
  EXPECT_FALSE(byoyomiExceedsMainTime(600, 570, 30));
  EXPECT_FALSE(byoyomiExceedsMainTime(0, 0, 0));
  EXPECT_FALSE(byoyomiExceedsMainTime(0, 10, -1));
}

TEST(TimeControlTest, SetUpTimeComesOffTheLimits) {
  struct Case {
    TimeLimits limits;
    std::int64_t setUp;
    TimeLimits expected;
    bool memoryMarkShrinks;
  } cases[] = {
      {{10000, 50000}, 100, {9900, 49900}, false},
      {{10000, 50000}, 1249, {8751, 48751}, false},
      // An eighth of the standard or more: at most seven eighths of it.
      {{10000, 50000}, 1250, {8750, 48750}, true},
      {{10000, 50000}, 2000, {8750, 48000}, true},
      {{10000, 11000}, 2000, {8750, 9000}, true},
      {{10000, 10000}, 5000, {5000, 5000}, true},
      // A clock that went back takes nothing off.
      {{10000, 50000}, -30, {10000, 50000}, false},
  };
  for (const Case& c : cases) {
    search::setMemoryTestStateForTesting(1000, 0.0, 0);
    EXPECT_EQ(subtractSetUpTime(c.limits, c.setUp), c.expected) << c.setUp;
    EXPECT_EQ(search::memoryNodeMark(), c.memoryMarkShrinks ? 900u : 1000u) << c.setUp;
  }
  search::setMemoryTestStateForTesting(0, 0.0, 0);
}

}  // namespace
}  // namespace zuk::game_playing

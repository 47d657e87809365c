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

// Moves that bring the initial position to the given ply: the kings step aside and back.
std::string kingShuffle(int plies) {
  static const char* const STEPS[] = {"5i4h", "5a4b", "4h5i", "4b5a"};
  std::string moves;
  for (int i = 0; i < plies; ++i) moves += std::string(i == 0 ? "" : " ") + STEPS[i % 4];
  return moves;
}

// The whole plan as one table: main time, time used, byoyomi, increment and the time already spent
// in milliseconds, the margin the player keeps, and the limits. The engine keeps a margin of 500 ms.
TEST(TimeControlTest, LimitsFromTheClock) {
  struct Case {
    const char* name;
    const char* sfen;
    std::string moves;
    MoveClock clock;
    int margin;
    TimeLimits expected;
  } cases[] = {
      // The step table's plan, in a Fischer game of 600 s + 0.1 s: 600 - 240 x 0.95 reserved =
      // 372 s: 30 s standard, cut to 600 / 60 = 10 s in the opening; the maximum is
      // min(max(10, 300), 50); this move's increment comes on top of both.
      {"opening", OPENING, "", {600000, 0, 0, 100}, 0, {10100, 50500}},
      // The early-attack rule: min(30 s, 600 s * 38 / 1500 = 15.2 s).
      {"early attack", EARLY_ATTACK, "", {600000, 0, 0, 100}, 0, {15300, 76500}},
      // The end game doubles the standard while 40 % of the main time is left.
      {"end game", END_GAME, "", {600000, 0, 0, 100}, 0, {60100, 300000}},
      // Sudden death (neither byoyomi nor increment): at most the time left over the moves still
      // to come, half the 240 plies less those played, less 10 ms for the way of each answer:
      // 600 s / 120 - 10 ms = 4.99 s, not the opening's 10 s.
      {"sudden death, opening", OPENING, "", {600000, 0, 0, 0}, 0, {4990, 24950}},
      {"sudden death, long game", OPENING, "", {1500000, 0, 0, 0}, 0, {12490, 62450}},
      {"sudden death, end game", END_GAME, "", {600000, 0, 0, 0}, 0, {4990, 24950}},
      // 329 - 240 = 89 s left: the step table's 1 s is below the share (2.7 s). One move played
      // keeps one second less in reserve: 90 s, 4 s, above the share of 329 s / 119 - 10 ms.
      {"reserve, no move played", OPENING, "", {329000, 0, 0, 0}, 0, {1000, 5000}},
      {"reserve, one move played", OPENING, "7g7f", {329000, 0, 0, 0}, 0, {2754, 13770}},
      // Clocks that grew: 700 s remain.
      {"negative time used", OPENING, "", {600000, -100000, 0, 0}, 0, {5823, 29115}},
      // Short games last: 60 s and 10 s a side spend 0.49 s and 73 ms on the first move, not a
      // second; a clock of a second (a "go" without clock words) a short search of 60 ms.
      {"sudden death 60 s", OPENING, "", {60000, 0, 0, 0}, 500, {490, 2450}},
      {"sudden death 10 s", OPENING, "", {10000, 0, 0, 0}, 500, {73, 365}},
      {"one second on the clock", OPENING, "", {1000, 0, 0, 0}, 0, {60, 300}},
      {"one second, the margin", OPENING, "", {1000, 0, 0, 0}, 500, {60, 300}},
      {"nothing on the clock", OPENING, "", {0, 0, 0, 0}, 0, {0, 0}},
      // Late in a sudden-death game of 10 s a side, the share of the moves still to come less the
      // way of their answers: at ply 54 with 7.8 s, 7800 / 93 - 10 = 73 ms (up to five times that
      // while the root move is unsettled); at ply 100 with 5 s and 3 s, 61 and 32 ms, the latter
      // raised to the short search of 60 ms while a second or more is left; at ply 150 with 8 s,
      // 167 ms, with 3 s 56 ms, raised to 60.
      {"sudden death, ply 54, 7.8 s", OPENING, kingShuffle(54), {10000, 2200, 0, 0}, 500, {73, 365}},
      {"sudden death, ply 100, 5 s", OPENING, kingShuffle(100), {10000, 5000, 0, 0}, 500, {61, 305}},
      {"sudden death, ply 100, 3 s", OPENING, kingShuffle(100), {10000, 7000, 0, 0}, 500, {60, 300}},
      {"sudden death, ply 150, 8 s", OPENING, kingShuffle(150), {10000, 2000, 0, 0}, 500, {167, 835}},
      {"sudden death, ply 150, 3 s", OPENING, kingShuffle(150), {10000, 7000, 0, 0}, 500, {60, 300}},
      // The second counts as the move was given: time spent before the search comes off the
      // search, not off the short search.
      {"sudden death, a second, spent", OPENING, kingShuffle(150), {10000, 9000, 0, 0, 30}, 500, {60, 300}},
      // Under a second the share stands as long as it holds a search of 20 ms (at ply 180, 900 ms:
      // 30 - 10), and below that there is none: the answer comes at once.
      {"sudden death, ply 180, 0.9 s", OPENING, kingShuffle(180), {10000, 9100, 0, 0}, 500, {20, 100}},
      {"sudden death, ply 180, 0.8 s", OPENING, kingShuffle(180), {10000, 9200, 0, 0}, 500, {0, 0}},
      {"sudden death, ply 100, 999 ms", OPENING, kingShuffle(100), {10000, 9001, 0, 0}, 500, {0, 0}},
      // Byoyomi: no reserve; the byoyomi alone when it exceeds the main time left.
      {"byoyomi only", OPENING, "", {0, 0, 10000, 0}, 0, {10000, 10000}},
      {"byoyomi beyond the main time", OPENING, "", {600000, 590000, 30000, 0}, 0, {30000, 30000}},
      {"byoyomi above the standard", OPENING, "", {300000, 0, 30000, 0}, 0, {30000, 150000}},
      // A negative byoyomi: -1 s standard, -5 s maximum; the search ends at its first test.
      {"negative byoyomi", OPENING, "", {600000, 0, -1000, 0}, 0, {-5000, -5000}},
      // The margin comes off the clock, not off limits well within it, and takes at most half
      // the allowance.
      {"margin, byoyomi only", OPENING, "", {0, 0, 10000, 0}, 300, {9700, 9700}},
      {"margin, byoyomi 1.5 s", OPENING, "", {0, 0, 1500, 0}, 500, {1000, 1000}},
      {"margin, ample time", OPENING, "", {600000, 0, 0, 100}, 300, {10100, 50500}},
      {"margin, the last second of main time", OPENING, "", {60000, 59000, 0, 0}, 500, {60, 300}},
      // Main time gone, byoyomi of a second: no truncation margin takes the byoyomi.
      {"main time gone, byoyomi 1 s", OPENING, "7g7f 3c3d", {60000, 60000, 1000, 0}, 500, {500, 500}},
      // A byoyomi under a second is that many milliseconds.
      {"byoyomi 800 ms", OPENING, "", {0, 0, 800, 0}, 500, {400, 400}},
      // From 40 ms of allowance on there is a search on half of it, below it none.
      {"byoyomi 300 ms", OPENING, "", {0, 0, 300, 0}, 500, {150, 150}},
      {"byoyomi 299 ms", OPENING, "", {0, 0, 299, 0}, 500, {150, 150}},
      {"byoyomi 200 ms", OPENING, "", {0, 0, 200, 0}, 500, {100, 100}},
      {"byoyomi 150 ms", OPENING, "", {0, 0, 150, 0}, 500, {75, 75}},
      {"byoyomi 100 ms", OPENING, "", {0, 0, 100, 0}, 500, {50, 50}},
      {"byoyomi 60 ms", OPENING, "", {0, 0, 60, 0}, 500, {30, 30}},
      {"byoyomi 40 ms", OPENING, "", {0, 0, 40, 0}, 500, {20, 20}},
      {"byoyomi 39 ms", OPENING, "", {0, 0, 39, 0}, 500, {0, 0}},
      // The threshold holds for the allowance as given: the way from the "go" to the player, never
      // nothing, leaves a byoyomi of 40 ms a search on what is left of its half.
      {"byoyomi 40 ms, 2 ms spent", OPENING, "", {0, 0, 40, 0, 2}, 500, {18, 18}},
      // Later in a game the way from the "go" to the search is spent as at the first move.
      {"byoyomi 150 ms, middle game", OPENING, kingShuffle(60), {0, 0, 150, 0, 4}, 500, {71, 71}},
      {"byoyomi 100 ms, middle game", OPENING, kingShuffle(60), {0, 0, 100, 0, 4}, 500, {46, 46}},
      {"byoyomi 60 ms, middle game", OPENING, kingShuffle(60), {0, 0, 60, 0, 4}, 500, {26, 26}},
      // The first "go" of a process: what comes before its search (the game's start, the handing
      // over to its thread) is spent as for any move, and its set-up comes off the limits as any
      // search's (SetUpTimeComesOffTheLimits below): "isready" has readied both, so neither takes
      // more than at a later move.
      {"first go, byoyomi 100 ms", OPENING, "", {0, 0, 100, 0, 3}, 500, {47, 47}},
      {"first go, byoyomi 200 ms", OPENING, "", {0, 0, 200, 0, 3}, 500, {97, 97}},
      {"first go, a second a side", OPENING, "", {1000, 0, 0, 0, 3}, 500, {60, 300}},
      {"first go, 200 ms and a second a move", OPENING, "", {200, 0, 0, 1000, 3}, 500, {97, 97}},
      // Sudden death under a second: a share too short for a search gives none.
      {"199 ms of main time", OPENING, "", {60000, 59801, 0, 0}, 500, {0, 0}},
      // Time spent before the search comes off the main time left, then off the byoyomi, and
      // shortens the search, not the margin, which stays sized to the allowance as given: the
      // answer is due 500 ms into a byoyomi of a second however much was spent before the search.
      {"spent, byoyomi only", OPENING, "", {0, 0, 1000, 0, 300}, 500, {200, 200}},
      {"spent, main time first", OPENING, "", {60000, 59800, 1000, 0, 300}, 500, {400, 400}},
      {"spent, nearly the margin", OPENING, "", {0, 0, 1000, 0, 490}, 500, {10, 10}},
      {"spent, past the margin", OPENING, "", {0, 0, 1000, 0, 600}, 500, {-100, -100}},
      {"spent, a short byoyomi", OPENING, "", {0, 0, 300, 0, 100}, 500, {50, 50}},
      {"spent, all but 10 ms", OPENING, "", {0, 0, 1000, 0, 990}, 500, {-490, -490}},
      {"spent, main time ample", OPENING, "", {0, 0, 10000, 0, 600}, 500, {8900, 8900}},
      // Increments: credited after the move, so the move may spend its own on top of the plan,
      // but no more than the main time left; those to come pay for the reserve (half an
      // increment a move, both sides counted). 5 s + 5 s: 1 s + 5 s, capped at 5 s less the margin.
      {"increment, 5 s + 5 s", OPENING, "", {5000, 0, 0, 5000}, 500, {4500, 4500}},
      // 20 s + 2 s: no reserve left, 1 s from the step table + 2 s.
      {"increment, 20 s + 2 s", OPENING, "", {20000, 0, 0, 2000}, 500, {3000, 10000}},
      // 60 s + 1 s: 240 x 0.5 s of reserve leave under a second: 1 s + 1 s, twice what comes back.
      {"increment, 60 s + 1 s", OPENING, "", {60000, 0, 0, 1000}, 500, {2000, 10000}},
      // The increment is no allowance of this move: 300 ms left and 10 s to come stay 300 ms,
      // 250 ms and 1 s to come 250 ms.
      {"increment, 300 ms left", OPENING, "", {30000, 29700, 0, 10000}, 500, {150, 150}},
      {"increment, 250 ms left", OPENING, "", {30000, 29750, 0, 1000}, 500, {125, 125}},
      // A byoyomi that the seconds of an int could not hold, and the largest a "go" gives.
      {"huge byoyomi", OPENING, "", {0, 0, 3000000000LL, 0}, 0, {3000000000LL, 3000000000LL}},
      {"32-bit byoyomi", OPENING, "", {0, 0, 2147483647, 0}, 500, {2147483147, 2147483147}},
  };
  for (const Case& c : cases) {
    GameState game(test::stateFromSfen(c.sfen));
    for (const std::string& move : test::words(c.moves)) game.pushMove(test::usiMove(game, move));
    EXPECT_EQ(assignTimeLimits(game, c.clock, 0, c.margin), c.expected) << c.name;
  }
}

// The margin for waits for a processor: eight times the longest recent wait where that exceeds the
// ordinary margin, never more than eight tenths of the allowance as given, and never lowering the
// ordinary margin.
TEST(TimeControlTest, MarginCoversTheWaitsForAProcessor) {
  struct Case {
    const char* name;
    MoveClock clock;
    std::int64_t stall;
    TimeLimits expected;
  } cases[] = {
      {"no wait", {0, 0, 1000, 0}, 0, {500, 500}},
      {"waits within the margin", {0, 0, 1000, 0}, 62, {500, 500}},
      {"a longer wait", {0, 0, 1000, 0}, 75, {400, 400}},
      {"a wait past the cap", {0, 0, 1000, 0}, 600, {200, 200}},
      {"a wait longer than the allowance", {0, 0, 1000, 0}, 5000, {200, 200}},
      {"a negative reading", {0, 0, 1000, 0}, -400, {500, 500}},
      // Sized to the allowance as given: time spent before the search shortens the search.
      {"spent before the search", {0, 0, 1000, 0, 100}, 200, {100, 100}},
      // Only the maximum is capped: a long main time keeps its standard time.
      {"main time ample", {600000, 0, 0, 0}, 300, {4990, 24950}},
      {"a long byoyomi", {0, 0, 10000, 0}, 500, {6000, 6000}},
  };
  const GameState game(test::stateFromSfen(OPENING));
  for (const Case& c : cases) EXPECT_EQ(assignTimeLimits(game, c.clock, 0, 500, c.stall), c.expected) << c.name;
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

TEST(TimeControlTest, StandardTimeAndLines) {
  struct Case {
    const char* sfen;
    MoveClock clock;
    std::int64_t milliseconds;
    const char* line;
  } cases[] = {
      {OPENING, {600000, 0, 0, 100}, 10100, "  time control progress0 limit 10000\n"},
      // The line shows the cap before it is raised to a second.
      {OPENING, {0, -300000, 0, 0}, 1000, "  time control progress0 limit 0\n"},
      {EARLY_ATTACK, {600000, 0, 0, 100}, 15300, "  time control progress4 limit 15200\n"},
      {END_GAME, {600000, 0, 0, 100}, 60100, "  time control endgame ext\n"},
      // In sudden death the rules are told and the share of the moves to come caps them.
      {OPENING, {600000, 0, 0, 0}, 4990, "  time control progress0 limit 10000\n"},
      // The increments to come pay for the reserve (600 s: 55 s), this move's comes on top.
      {END_GAME, {600000, 0, 0, 3000}, 113000, "  time control endgame ext\n"},
      {OPENING, {600000, 0, -1000, 0}, -1000, ""},
      {OPENING, {600000, 590000, 30000, 0}, 30000, ""},
  };
  for (const Case& c : cases) {
    GameState game(test::stateFromSfen(c.sfen));
    {
      test::StderrCapture silent;
      EXPECT_EQ(standardMilliseconds(game, c.clock, 0), c.milliseconds) << c.sfen;
      EXPECT_EQ(silent.text(), "");
    }
    test::StderrCapture capture;
    EXPECT_EQ(standardMilliseconds(game, c.clock, 1), c.milliseconds) << c.sfen;
    EXPECT_EQ(capture.text(), c.line) << c.sfen;
  }
}

TEST(TimeControlTest, ByoyomiExceedsMainTime) {
  EXPECT_TRUE(byoyomiExceedsMainTime({0, 0, 10000, 0}));
  EXPECT_TRUE(byoyomiExceedsMainTime({600000, 590000, 30000, 0}));
  EXPECT_TRUE(byoyomiExceedsMainTime({600000, 599500, 800, 0}));
  EXPECT_FALSE(byoyomiExceedsMainTime({600000, 570000, 30000, 0}));
  EXPECT_FALSE(byoyomiExceedsMainTime({0, 0, 0, 5000}));
  EXPECT_FALSE(byoyomiExceedsMainTime({0, 10000, -1000, 0}));
}

// A search with no line of its own at its maximum runs on: the maximum again, at most half of what
// the clock holds beyond it, measured after the time spent before the search.
TEST(TimeControlTest, FirstLineMayRunPastTheMaximum) {
  struct Case {
    const char* name;
    TimeLimits limits;
    MoveClock clock;
    std::int64_t expected;
  } cases[] = {
      {"byoyomi 1 s, margin 500", {500, 500}, {0, 0, 1000, 0}, 750},
      {"byoyomi 150, half for the margin", {75, 75}, {0, 0, 150, 0}, 112},
      {"byoyomi 100, the maximum again at most", {20, 20}, {0, 0, 100, 0}, 40},
      // A wait before the search left 236 ms: half of the 177 beyond the maximum is more than the
      // maximum again.
      {"the shortest search after a wait", {59, 59}, {0, 0, 1000, 0, 764}, 118},
      {"sudden death", {4990, 24950}, {600000, 0, 0, 0}, 49900},
      {"sudden death, little left", {60, 300}, {10000, 9500, 0, 0}, 400},
      // The increment to come is no time of this move.
      {"Fischer", {125, 125}, {60000, 59750, 0, 1000}, 187},
      {"no time beyond the maximum", {50, 50}, {0, 0, 40, 0}, 50},
      {"no maximum", {TimeLimits::NO_LIMIT, TimeLimits::NO_LIMIT}, {0, 0, 0, 0}, TimeLimits::NO_LIMIT},
      {"nothing left", {0, 0}, {0, 0, 1000, 0}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(firstLineMilliseconds(c.limits, c.clock), c.expected) << c.name;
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

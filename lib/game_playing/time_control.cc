#include "game_playing/time_control.h"

#include "eval/king_area_progress.h"
#include "game/game_state.h"
#include "game/time_keeper.h"
#include "search/search_timer.h"

#include <algorithm>
#include <iostream>
#include <ostream>

namespace zuk::game_playing {
namespace {

// Moves (both sides counted) for which the clock keeps one second each when there is no byoyomi.
constexpr int RESERVED_MOVES = 240;
// The opening rule of the fewest-touched kings holds for this many moves.
constexpr int EARLY_MOVES = 40;
// A side stage from which an end game with time to spare gets twice the standard time.
constexpr int ENDGAME_SIDE_STAGE = 13;
constexpr int LAST_STAGE = 15;

int stageOf(std::int64_t progress) { return static_cast<int>(std::min<std::int64_t>(progress / 8, LAST_STAGE)); }

// The opening rules' cap: the standard time, but no more than `cap` seconds (at least 1).
int openingSeconds(int standard, std::int64_t cap, const char* rule, int verbosity) {
  if (verbosity != 0) std::cerr << "  time control " << rule << " limit " << cap << "\n";
  return static_cast<int>(std::min<std::int64_t>(standard, std::max<std::int64_t>(cap, 1)));
}

}  // namespace

int secondsForThisMove(const GameState& game, int limit, int elapsed, int byoyomi, int verbosity) {
  if (byoyomi < 0) return -1;
  std::int64_t remaining = static_cast<std::int64_t>(limit) - elapsed;
  if (byoyomi > remaining) return byoyomi;
  const int played = game.moveStack().size();
  if (byoyomi == 0) remaining -= std::max(RESERVED_MOVES - played, 0);
  if (remaining <= 1) return 1;
  const int standard =
      standardMoveSeconds(static_cast<int>(std::min<std::int64_t>(remaining, std::numeric_limits<int>::max())));

  const eval::KingAreaProgress progress(game.state());
  const int total = stageOf(static_cast<std::int64_t>(progress.progress(0)) + progress.progress(1));
  const bool sideNearlyDone =
      stageOf(progress.progress(0)) >= ENDGAME_SIDE_STAGE || stageOf(progress.progress(1)) >= ENDGAME_SIDE_STAGE;
  // At least 40 % of the main time left.
  if (static_cast<std::int64_t>(limit) * 600 / 1500 <= remaining && total == LAST_STAGE && sideNearlyDone) {
    if (verbosity != 0) std::cerr << "  time control endgame ext\n";
    return 2 * standard;
  }
  if (byoyomi != 0) return std::max(standard, byoyomi);
  if (total == 0) return openingSeconds(standard, limit / 60, "progress0", verbosity);
  if (total <= 3 && played <= EARLY_MOVES)
    return openingSeconds(standard, static_cast<std::int64_t>(limit) * 38 / 1500, "progress4", verbosity);
  return standard;
}

std::ostream& operator<<(std::ostream& os, const TimeLimits& limits) {
  return os << "(" << limits.standard << ", " << limits.maximum << ")";
}

bool byoyomiExceedsMainTime(int limit, int elapsed, int byoyomi) {
  return byoyomi > 0 && byoyomi > static_cast<std::int64_t>(limit) - elapsed;
}

TimeLimits assignTimeLimits(const GameState& game, int limit, int elapsed, int byoyomi, int verbosity,
                            int marginMilliseconds) {
  const std::int64_t standard = secondsForThisMove(game, limit, elapsed, byoyomi, verbosity);
  const std::int64_t remaining = static_cast<std::int64_t>(limit) - elapsed;
  std::int64_t maximum = standard;
  if (byoyomi == 0 || byoyomi <= remaining) maximum = std::min(std::max(standard, remaining / 2), 5 * standard);
  const std::int64_t clock = (remaining + byoyomi) * 1000 - marginMilliseconds;
  TimeLimits limits;
  limits.maximum = std::min(maximum * 1000, clock);
  limits.standard = std::min(standard * 1000, limits.maximum);
  return limits;
}

TimeLimits subtractSetUpTime(TimeLimits limits, std::int64_t setUpMilliseconds) {
  // A clock that went back counts as no time spent.
  const std::int64_t spent = std::max<std::int64_t>(setUpMilliseconds, 0);
  if (limits.standard / 8 > spent) return {limits.standard - spent, limits.maximum - spent};
  search::adjustMemoryNodeMark(0.9);
  return {std::min(limits.standard - limits.standard / 8, limits.maximum - spent), limits.maximum - spent};
}

}  // namespace zuk::game_playing

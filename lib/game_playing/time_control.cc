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
constexpr std::int64_t RESERVE_PER_MOVE_MS = 1000;
// The opening rule of the fewest-touched kings holds for this many moves.
constexpr int EARLY_MOVES = 40;
// A side stage from which an end game with time to spare gets twice the standard time.
constexpr int ENDGAME_SIDE_STAGE = 13;
constexpr int LAST_STAGE = 15;
// The shortest standard time the step table gives.
constexpr std::int64_t ONE_SECOND_MS = 1000;
// The fewest moves of its own that a side without byoyomi or increment keeps time for.
constexpr int SUDDEN_DEATH_MOVES_AT_LEAST = 30;

int stageOf(std::int64_t progress) { return static_cast<int>(std::min<std::int64_t>(progress / 8, LAST_STAGE)); }

// The opening rules' cap: the standard time, but no more than `cap` (at least a second).
std::int64_t openingMilliseconds(std::int64_t standard, std::int64_t cap, const char* rule, int verbosity) {
  if (verbosity != 0) std::cerr << "  time control " << rule << " limit " << cap << "\n";
  return std::min(standard, std::max(cap, ONE_SECOND_MS));
}

// The standard time of the step table, with the reserve, the opening and end-game rules, before
// the increment of this move.
std::int64_t steppedMilliseconds(const GameState& game, const MoveClock& clock, int verbosity) {
  std::int64_t remaining = clock.remaining();
  if (clock.byoyomi > remaining) return clock.byoyomi;
  const int played = game.moveStack().size();
  if (clock.byoyomi == 0) {
    const std::int64_t reservePerMove = std::max<std::int64_t>(RESERVE_PER_MOVE_MS - clock.increment / 2, 0);
    remaining -= std::max(RESERVED_MOVES - played, 0) * reservePerMove;
  }
  if (remaining <= ONE_SECOND_MS) return ONE_SECOND_MS;
  const std::int64_t seconds = std::min<std::int64_t>(remaining / 1000, std::numeric_limits<int>::max());
  const std::int64_t standard = standardMoveSeconds(static_cast<int>(seconds)) * std::int64_t{1000};

  const eval::KingAreaProgress progress(game.state());
  const int total = stageOf(static_cast<std::int64_t>(progress.progress(0)) + progress.progress(1));
  const bool sideNearlyDone =
      stageOf(progress.progress(0)) >= ENDGAME_SIDE_STAGE || stageOf(progress.progress(1)) >= ENDGAME_SIDE_STAGE;
  // At least 40 % of the main time left.
  if (clock.mainTime * 600 / 1500 <= remaining && total == LAST_STAGE && sideNearlyDone) {
    if (verbosity != 0) std::cerr << "  time control endgame ext\n";
    return 2 * standard;
  }
  if (clock.byoyomi != 0) return std::max(standard, clock.byoyomi);
  if (total == 0) return openingMilliseconds(standard, clock.mainTime / 60, "progress0", verbosity);
  if (total <= 3 && played <= EARLY_MOVES)
    return openingMilliseconds(standard, clock.mainTime * 38 / 1500, "progress4", verbosity);
  return standard;
}

// With neither byoyomi nor increment nothing comes back to the clock: a move gets no more than the
// time left over the side's moves still to come, half the plies before move 240 and never fewer
// than SUDDEN_DEATH_MOVES_AT_LEAST, less the way of an answer (ANSWER_WAY_MILLISECONDS) that each
// of them keeps, so that each move leaves time for the next. While a second or more is on the
// clock as the move was given (secondOnClock) the share is never below a short search
// (SHORT_SEARCH_MILLISECONDS); under a second, a share too short for a search (below half of
// MINIMUM_SEARCH_MILLISECONDS) is none.
std::int64_t suddenDeathShare(const GameState& game, const MoveClock& clock, bool secondOnClock) {
  const int played = game.moveStack().size();
  const int movesLeft = std::max((RESERVED_MOVES - played) / 2, SUDDEN_DEATH_MOVES_AT_LEAST);
  const std::int64_t share = std::max<std::int64_t>(clock.remaining(), 0) / movesLeft - ANSWER_WAY_MILLISECONDS;
  if (secondOnClock) return std::max(share, SHORT_SEARCH_MILLISECONDS);
  return share >= MINIMUM_SEARCH_MILLISECONDS / 2 ? share : 0;
}

// The plan's standard time before the increment of this move, on the clock charged with its spent
// time.
std::int64_t plannedMilliseconds(const GameState& game, const MoveClock& clock, bool secondOnClock, int verbosity) {
  const std::int64_t stepped = steppedMilliseconds(game, clock, verbosity);
  if (clock.byoyomi != 0 || clock.increment != 0) return stepped;
  return std::min(stepped, suddenDeathShare(game, clock, secondOnClock));
}

}  // namespace

std::int64_t standardMilliseconds(const GameState& game, const MoveClock& clock, int verbosity) {
  if (clock.byoyomi < 0) return -ONE_SECOND_MS;
  const MoveClock charged = clock.charged();
  const bool secondOnClock = clock.remaining() >= SHORT_SEARCH_CLOCK_MILLISECONDS;
  return plannedMilliseconds(game, charged, secondOnClock, verbosity) + std::max<std::int64_t>(charged.increment, 0);
}

std::ostream& operator<<(std::ostream& os, const TimeLimits& limits) {
  return os << "(" << limits.standard << ", " << limits.maximum << ")";
}

bool byoyomiExceedsMainTime(const MoveClock& clock) { return clock.byoyomi > 0 && clock.byoyomi > clock.remaining(); }

TimeLimits assignTimeLimits(const GameState& game, const MoveClock& request, int verbosity, int marginMilliseconds,
                            std::int64_t stallMilliseconds) {
  const MoveClock clock = request.charged();
  const std::int64_t remaining = clock.remaining();
  const std::int64_t allowance = remaining + clock.byoyomi;
  // The threshold is the allowance as "go" gave it: the few milliseconds always gone before the
  // player is asked would otherwise put a byoyomi of exactly the threshold below it.
  const std::int64_t given = std::max<std::int64_t>(request.remaining() + request.byoyomi, 0);
  if (given < MINIMUM_SEARCH_MILLISECONDS) return {0, 0};
  const std::int64_t standard = standardMilliseconds(game, request, verbosity);
  // A sudden-death share too short for a search.
  if (standard == 0) return {0, 0};
  std::int64_t maximum = standard;
  if (clock.byoyomi == 0 || clock.byoyomi <= remaining)
    maximum = std::min(std::max(standard, remaining / 2), 5 * standard);
  // The margin is sized to the allowance the move was given, before anything was spent of it: time
  // gone before the search (a run on the opponent's time slow to stop) is taken off the search,
  // not off the margin, so that the answer comes no later than without it.
  const std::int64_t stallMargin = std::min(STALL_MARGIN_FACTOR * std::clamp<std::int64_t>(stallMilliseconds, 0, given),
                                            given * STALL_MARGIN_TENTHS_AT_MOST / 10);
  const std::int64_t margin =
      std::max(std::min<std::int64_t>(marginMilliseconds, given * MARGIN_TENTHS_AT_MOST / 10), stallMargin);
  TimeLimits limits;
  limits.maximum = std::min(maximum, allowance - margin);
  limits.standard = std::min(standard, limits.maximum);
  return limits;
}

std::int64_t firstLineMilliseconds(const TimeLimits& limits, const MoveClock& request) {
  const std::int64_t maximum = limits.maximum;
  if (maximum <= 0 || maximum >= TimeLimits::NO_LIMIT / 2) return maximum;
  const MoveClock clock = request.charged();
  const std::int64_t beyond = clock.remaining() + std::max<std::int64_t>(clock.byoyomi, 0) - maximum;
  return maximum + std::clamp<std::int64_t>(beyond / 2, 0, maximum);
}

TimeLimits subtractSetUpTime(TimeLimits limits, std::int64_t setUpMilliseconds) {
  // A clock that went back counts as no time spent.
  const std::int64_t spent = std::max<std::int64_t>(setUpMilliseconds, 0);
  if (limits.standard / 8 > spent) return {limits.standard - spent, limits.maximum - spent};
  search::adjustMemoryNodeMark(0.9);
  return {std::min(limits.standard - limits.standard / 8, limits.maximum - spent), limits.maximum - spent};
}

// ---- Thinking on the opponent's time (the table in time_control.h, #4-#6) ----

TimeLimits ponderWaitLimits(TimeLimits ownLimits) {
  if (ownLimits.standard > PONDER_UNREDUCED_STANDARD_MS) {
    ownLimits.standard -= PONDER_WAIT_ALLOWANCE_MS;
    ownLimits.maximum -= PONDER_WAIT_ALLOWANCE_MS;
  }
  return ownLimits;
}

std::int64_t ponderGiveUpMilliseconds(std::int64_t searchMaximum, const TimeLimits& wait) {
  const std::int64_t end = std::max<std::int64_t>(searchMaximum, 0);
  const std::int64_t waited = std::clamp<std::int64_t>(wait.maximum, 0, end);
  return waited + (end - waited) / 2;
}

}  // namespace zuk::game_playing

#ifndef ZUK_GAME_PLAYING_TIME_CONTROL_H
#define ZUK_GAME_PLAYING_TIME_CONTROL_H

// The clock arithmetic of the search players: how long the next search may run.
//
// The clock comes in whole seconds (the side's main time, the part of it used, the byoyomi) and
// leaves as two limits in milliseconds: the standard time that iterative deepening aims at and
// the maximum at which the search must stop. The standard time starts from standardMoveSeconds
// of what remains, less one second for every move still to come before move 240 when there is no
// byoyomi, and is shortened in the opening (a sixtieth of the main time, or about a fortieth while
// the kings are hardly touched in the first 40 moves) and doubled in an end game that still has
// time. The maximum allows up to half the remaining time, never more than five standard times.
//
// Neither limit ever exceeds what the clock holds: the maximum is capped at the remaining main
// time plus one byoyomi period, less a margin the player may set for the way from the engine to
// the game server, and the standard at the maximum. All products are formed in 64 bits.

#include <cstdint>
#include <iosfwd>
#include <limits>

namespace zuk::game_playing {

class GameState;

// Standard and maximum time of one search in milliseconds from its start; NO_LIMIT for none.
struct TimeLimits {
  static constexpr std::int64_t NO_LIMIT = std::numeric_limits<std::int64_t>::max();

  std::int64_t standard = NO_LIMIT;
  std::int64_t maximum = NO_LIMIT;

  bool operator==(const TimeLimits&) const = default;
};

// "(standard, maximum)"
std::ostream& operator<<(std::ostream& os, const TimeLimits& limits);

// The standard seconds for the game's next move: -1 for a negative byoyomi, the byoyomi when it
// exceeds the remaining time, else at least 1. A non-zero verbosity writes the lines of the
// opening and end-game rules ("  time control progress0 limit 10") to the error stream.
int secondsForThisMove(const GameState& game, int limit, int elapsed, int byoyomi, int verbosity);

// Whether the remaining main time is shorter than one byoyomi period: the search is then timed
// by the byoyomi alone.
bool byoyomiExceedsMainTime(int limit, int elapsed, int byoyomi);

// The limits of the game's next search, capped at the clock less marginMilliseconds; a cap of 0
// or less gives limits at which the search ends at its first test.
TimeLimits assignTimeLimits(const GameState& game, int limit, int elapsed, int byoyomi, int verbosity,
                            int marginMilliseconds);

// The limits left after a table set-up that took setUpMilliseconds. A set-up that took an eighth
// of the standard time or more suggests that memory is tight: the standard time is then cut to
// seven eighths at most, and the node count the memory test trusts shrinks by a tenth.
TimeLimits subtractSetUpTime(TimeLimits limits, std::int64_t setUpMilliseconds);

}  // namespace zuk::game_playing

#endif

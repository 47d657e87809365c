#ifndef ZUK_GAME_PLAYING_TIME_CONTROL_H
#define ZUK_GAME_PLAYING_TIME_CONTROL_H

// The clock arithmetic of the search players: how long the next search may run.
//
// The clock comes in milliseconds, as the protocol gives it (the side's main time, the part of it
// used, the byoyomi, the increment), and leaves as two limits in milliseconds: the standard time
// that iterative deepening aims at and the maximum at which the search must stop. Both count from
// the search's start; the time of the move already spent when the player is asked (MoveClock's
// `spent`) comes off the main time left, then off the byoyomi, before anything else. The standard
// time starts from the step table's standardMoveSeconds of what remains, less one second for
// every move still to come before move 240 when there is no byoyomi (the increments still to come,
// one every other move, pay for that reserve as far as they go), and is shortened in the opening
// (a sixtieth of the main time, or about a fortieth while the kings are hardly touched in the
// first 40 moves) and doubled in an end game that still has time. With neither byoyomi nor
// increment (sudden death) it is at most the time left over the side's moves still to come (half
// the plies before move 240, at least 30), less the way of each of their answers, so that the
// clock lasts the game; but while a second or more is left never less than a short search, and
// under a second a share too short for a search gives none (the limits are then {0, 0}). The increment of
// this move is added last: it is credited after the move, so spending it now keeps the clock where
// it was. The maximum allows up to half the remaining time, never more than five standard times.
//
// Neither limit ever exceeds what the clock holds now: the maximum is capped at the remaining
// main time plus one byoyomi period (the increment is not yet there), less a margin for the clock
// tests, the set-up and the way of the answer, and the standard at the maximum. The margin a
// player sets is kept whole only where the allowance is large: it never takes more than half of the
// allowance, so that a short byoyomi still leaves half of itself to the search. On a machine that
// holds the searches off their processors the answer comes late by as long as such a wait, however
// closely the search keeps its limit: the margin then also covers STALL_MARGIN_FACTOR times the
// longest recent wait (stall_meter.h), up to STALL_MARGIN_TENTHS_AT_MOST of the allowance, so that
// the search gets less of a short byoyomi but the answer comes in time; a fresh process, which has
// measured no wait yet, presumes a modest one until its searches have run for a second. The margin
// is sized to the allowance as the move was given, before its spent time: what is spent before the
// search shortens the search, never the margin, so the answer is due when it would be without it.
// Below MINIMUM_SEARCH_MILLISECONDS of allowance as given (before its spent time) even a short
// search may not fit, and the limits are {0, 0}: the player answers without searching. All
// products are formed in 64 bits.

#include "game/computer_player.h"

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

// The least allowance (main time left plus byoyomi, as the move was given) on which the player
// searches: the search then gets half of it, less what is spent before it.
inline constexpr std::int64_t MINIMUM_SEARCH_MILLISECONDS = 40;
// The largest share of the allowance that the margin takes, in tenths.
inline constexpr std::int64_t MARGIN_TENTHS_AT_MOST = 5;
// The margin for the waits for a processor: this many times the longest recent wait (the longest
// come and go, and the next may be longer), at most this share of the allowance in tenths.
inline constexpr std::int64_t STALL_MARGIN_FACTOR = 8;
inline constexpr std::int64_t STALL_MARGIN_TENTHS_AT_MOST = 8;
// In sudden death: the least standard time of a move while SHORT_SEARCH_CLOCK_MILLISECONDS or more
// are left, time for the first iterations of a search on a busy machine; and what each move still
// to come keeps for the way of its answer outside its search (the "go" and "bestmove" lines, the
// set-up), unseen by the search's own limits.
inline constexpr std::int64_t SHORT_SEARCH_MILLISECONDS = 60;
inline constexpr std::int64_t SHORT_SEARCH_CLOCK_MILLISECONDS = 1000;
inline constexpr std::int64_t ANSWER_WAY_MILLISECONDS = 10;

// The standard milliseconds for the game's next move: -1000 for a negative byoyomi, the byoyomi
// when it exceeds the remaining time, else at least a second, and in sudden death the share of the
// moves still to come (at least SHORT_SEARCH_MILLISECONDS from a second on the clock, 0 for a
// share too short for a search under it); the increment added to each. A
// non-zero verbosity writes the lines of the opening and end-game rules ("  time control
// progress0 limit 10000") to the error stream.
std::int64_t standardMilliseconds(const GameState& game, const MoveClock& clock, int verbosity);

// Whether the remaining main time is shorter than one byoyomi period: the search is then timed
// by the byoyomi alone.
bool byoyomiExceedsMainTime(const MoveClock& clock);

// The limits of the game's next search, capped at the clock less what is spent and the margin (at
// most marginMilliseconds, at most half the allowance the move was given; or STALL_MARGIN_FACTOR
// times stallMilliseconds, the longest recent wait for a processor, where that is more, at most
// STALL_MARGIN_TENTHS_AT_MOST of the allowance); {0, 0} below MINIMUM_SEARCH_MILLISECONDS of
// allowance as given or for a sudden-death share of nothing, and a cap of 0 or less gives limits
// at which the search ends at its first test.
TimeLimits assignTimeLimits(const GameState& game, const MoveClock& clock, int verbosity, int marginMilliseconds,
                            std::int64_t stallMilliseconds = 0);

// How long, from the search's start, a search that has no line of its own yet may run on past its
// maximum: the maximum again, at most half of what the clock holds beyond it (the charged clock's
// time left plus one byoyomi period). The maximum is sized to end a search that has an answer; a
// search held off its processor until its maximum, or slowed by a first iteration rich in mate tests,
// would end with none, and the answer would come from the one-ply look while the clock still holds
// time. The first line costs a few milliseconds of processor time; at least half of the margin stays
// for the answer's way and the waits after it. The maximum itself where it is none, none left, or
// too large to double.
std::int64_t firstLineMilliseconds(const TimeLimits& limits, const MoveClock& clock);

// The limits left after a table set-up that took setUpMilliseconds. A set-up that took an eighth
// of the standard time or more suggests that memory is tight: the standard time is then cut to
// seven eighths at most, and the node count the memory test trusts shrinks by a tenth.
TimeLimits subtractSetUpTime(TimeLimits limits, std::int64_t setUpMilliseconds);

// ---------------------------------------------------------------------------------------------
// Who takes what of a move's time. Five places take time away from the allowance a
// move is given (main time left plus byoyomi); the pondering player's wait adds two bounds. All of
// it is listed here; the last three live in this section.
//
// | # | who                                   | takes                                                | off                         |
// |---|---------------------------------------|------------------------------------------------------|-----------------------------|
// | 1 | MoveClock::spent / charged()          | time gone before the player was asked (the way from  | main time left, then the    |
// |   | (game/computer_player.h)              | the go's reading); the pondering player adds its     | byoyomi                     |
// |   |                                       | wait and the end of the run before it searches       |                             |
// | 2 | the margin (assignTimeLimits)         | at most marginMilliseconds, at most half of the      | the search's maximum        |
// |   |                                       | allowance as given (before `spent`); or eight times  |                             |
// |   |                                       | the longest recent wait for a processor, at most     |                             |
// |   |                                       | eight tenths of it, where that is more               |                             |
// | 3 | subtractSetUpTime                     | the table set-up; a slow one an eighth of standard   | both limits of the search   |
// | 4 | PONDER_WAIT_ALLOWANCE_MS              | 500 ms above a 2 s standard, for the wait and the    | both limits of the wait on  |
// |   | (ponderWaitLimits)                    | hand-over of the run's reply                         | the run's search            |
// | 5 | ponderGiveUpMilliseconds              | the point where the player stops waiting for the run | what the own search has     |
// |   |                                       | and searches itself: halfway from the wait's maximum | left (#1, #2 applied)       |
// |   |                                       | as the wait really uses it ({0, 0} for a run not     |                             |
// |   |                                       | searching the real move) to the own search's maximum |                             |
// | 6 | PONDER_STOP_GRACE_MS                  | after a stop, or for a run on another position: the  | the give-up point (#5)      |
// |   |                                       | most the wait still gives the run to store its reply |                             |
// |   |                                       | or end before the player answers alone; with a reply |                             |
// |   |                                       | in hand: the most the answer waits for the run to    |                             |
// |   |                                       | end, to take over its table. A run on this position  |                             |
// |   |                                       | not searching the real move is not waited for at all |                             |
//
// Nothing else on the move's clock waits for a run: its tables are built on its own thread and
// torn down on the background deletion thread.
// ---------------------------------------------------------------------------------------------

// Standard times above this keep back the time of the wait and of the hand-over (#4).
inline constexpr std::int64_t PONDER_UNREDUCED_STANDARD_MS = 2000;
inline constexpr std::int64_t PONDER_WAIT_ALLOWANCE_MS = 500;
// A stop from the GUI gives the run this much more, at most, to store its reply; a reply in hand
// waits this long at most for its run to end (#6).
inline constexpr std::int64_t PONDER_STOP_GRACE_MS = 50;

// The limits of the wait on a run that searches the opponent's real move, from the limits the
// player's own search would have (#4).
TimeLimits ponderWaitLimits(TimeLimits ownLimits);

// When, from the move request, the pondering player gives up on the run (#5): halfway from the
// wait's maximum (clamped to the own search's) to the maximum the own search would have now, so
// that a run slow to end leaves the search time and never holds the answer past the point where
// it would come without the run. `wait` must be the limits the wait uses.
std::int64_t ponderGiveUpMilliseconds(std::int64_t searchMaximum, const TimeLimits& wait);

}  // namespace zuk::game_playing

#endif

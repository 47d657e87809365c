#ifndef ZUK_USI_GO_REQUEST_H
#define ZUK_USI_GO_REQUEST_H

#include "core/platform.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace front_end {

// Milliseconds of a steady clock, on which the moments "go" lines are read are taken.
using RequestClock = std::function<std::int64_t()>;

// How a "go" wants its answer: at the end of an ordinary search; only when the GUI says "stop"
// ("go infinite"); or only at "ponderhit" or "stop" ("go ponder", the search on the opponent's
// time).
enum class GoMode { Timed, Infinite, Ponder };

// One "go" as the command loop read it: the clocks in milliseconds, the mode, the moment the line
// was read and the words the engine did not understand. The increments are credited to a side's
// clock after each of its moves (Fischer clocks).
struct GoRequest {
  // The byoyomi that stands for "no limit": an hour.
  static constexpr std::int32_t InfiniteByoyomiMilliseconds = 3600000;
  // Each side's clock of a "go" that names no clock at all.
  static constexpr std::int32_t BareGoMilliseconds = 1000;
  // The largest number a clock word takes; larger numbers are held at it.
  static constexpr std::int32_t LargestClockMilliseconds = std::numeric_limits<std::int32_t>::max();

  std::int32_t blackTime = BareGoMilliseconds;
  std::int32_t whiteTime = BareGoMilliseconds;
  std::int32_t byoyomi = 0;
  std::int32_t blackIncrement = 0;
  std::int32_t whiteIncrement = 0;
  GoMode mode = GoMode::Timed;
  // A request not read from a line: none of its time is spent before its search.
  static constexpr std::int64_t NotRead = -1;

  // zuk::misc::steadyMilliseconds() when the line was read: the move's allowance runs from there.
  std::int64_t readAt = NotRead;
  // What the engine did not use, as sent ("movetime 1000"), each word as shownInput echoes it;
  // empty when it used every word.
  std::string ignored;

  bool holdsAnswer() const { return mode != GoMode::Timed; }
};

// Reads a whole "go" line read at `readAt`. "btime", "wtime", "byoyomi", "binc" and "winc" each
// take the next word as a whole number of milliseconds: a negative number is 0 and a number
// beyond LargestClockMilliseconds is held at it; a word that is no number leaves the clock word
// unused. A clock word not sent is 0 as soon as any clock word is used; a "go" with none has
// BareGoMilliseconds on each side and no byoyomi. "infinite" is an hour of byoyomi (no clock
// word) and "ponder" the search on the opponent's time. A later word overrides an earlier one;
// every word not used, and each number that could not be used, goes into `ignored` in order.
GoRequest parseGo(const std::string& line, std::int64_t readAt = zuk::misc::steadyMilliseconds());

}  // namespace front_end

#endif

#ifndef ZUK_USI_GO_REQUEST_H
#define ZUK_USI_GO_REQUEST_H

#include <cstdint>
#include <string>

namespace front_end {

// How a "go" wants its answer: at the end of an ordinary search; only when the GUI says "stop"
// ("go infinite"); or only at "ponderhit" or "stop" ("go ponder", the search on the opponent's
// time).
enum class GoMode { Timed, Infinite, Ponder };

// One "go" as the command loop read it: the clocks in milliseconds and the mode. The increments
// are credited to a side's clock after each of its moves (Fischer clocks).
struct GoRequest {
  // The byoyomi that stands for "no limit": an hour.
  static constexpr std::int32_t InfiniteByoyomiMilliseconds = 3600000;

  std::int32_t blackTime = 1000;
  std::int32_t whiteTime = 1000;
  std::int32_t byoyomi = 0;
  std::int32_t blackIncrement = 0;
  std::int32_t whiteIncrement = 0;
  GoMode mode = GoMode::Timed;

  bool holdsAnswer() const { return mode != GoMode::Timed; }
};

// Reads a whole "go" line: "btime", "wtime", "byoyomi", "binc" and "winc" each followed by a
// number, "infinite" (an hour of byoyomi) and "ponder"; other words are skipped. A later word
// overrides an earlier one, and reading stops at the first number that cannot be read.
GoRequest parseGo(const std::string& line);

}  // namespace front_end

#endif

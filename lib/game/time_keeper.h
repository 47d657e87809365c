#ifndef ZUK_GAME_TIME_KEEPER_H
#define ZUK_GAME_TIME_KEEPER_H

#include "core/player.h"

#include <array>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace zuk::game_playing {

// The standard number of seconds to spend on the next move with `secondsLeft` on the clock,
// stepping up through a fixed table from 1 (under 90 seconds left) to 600 (two hours or more).
// The search players start their time control from it.
int standardMoveSeconds(int secondsLeft);

// Room for any text formatCTime writes.
using CTimeBuffer = std::array<char, 64>;

// The calendar time in the C library's ctime form, "Wed Jun 30 21:49:08 1993\n", local time,
// written into the caller's buffer and returned (nullptr when the time cannot be represented).
// Nothing is shared between calls, so log writers on several threads may format at once.
const char* formatCTime(const std::time_t* time, CTimeBuffer& buffer);
// The same as a string; empty when the time cannot be represented.
std::string formatCTime(std::time_t time);
// The current time in that form.
std::string currentCTime();

// Both players' remaining seconds, move by move: the clock at the start, then the clock after
// each move, the last entry being the current clock. Take-backs drop entries.
class TimeKeeper {
 public:
  static constexpr int DEFAULT_SECONDS = 1500;

  TimeKeeper();
  TimeKeeper(int blackSeconds, int whiteSeconds);

  // A new game with these clocks.
  void reset(int blackSeconds, int whiteSeconds);
  // `player` moved and used `seconds`.
  void pushMove(Player player, int seconds);
  // Takes back the last move; throws std::logic_error when no move was pushed.
  void popMove();

  int timeLeft(Player player) const;
  int initialTime(Player player) const;
  int timeUsed(Player player) const { return initialTime(player) - timeLeft(player); }

 private:
  // BLACK's seconds, WHITE's seconds.
  using Clock = std::pair<int, int>;
  static int secondsOf(const Clock& clock, Player player) { return player == BLACK ? clock.first : clock.second; }

  std::vector<Clock> clocks_;
};

}  // namespace zuk::game_playing

#endif

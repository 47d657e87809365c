/*
 * Picks a per-move time budget from the seconds left, formats calendar times in the ctime layout
 * into a caller-owned buffer, and keeps a stack of both players' clocks. TimeKeeper's clocks_
 * holds at least one entry: reset seeds the starting clock, pushMove copies the newest entry and
 * charges the mover, and popMove refuses to drop the first. timeLeft reads the newest entry and
 * initialTime the oldest.
 */
#include "game/time_keeper.h"

#include <cstdio>
#include <stdexcept>

namespace zuk::game_playing {

int standardMoveSeconds(int secondsLeft) {
  struct Step {
    int below;
    int seconds;
  };
  static constexpr Step STEPS[] = {
      {90, 1},   {120, 4},  {180, 8},   {240, 15},   {360, 22},   {480, 30},
      {600, 42}, {720, 55}, {1500, 67}, {3600, 135}, {7200, 270},
  };
  // The first step whose bound exceeds secondsLeft decides: with 100 seconds left, 90 fails and
  // 120 passes, giving 4.
  for (const Step& step : STEPS)
    if (secondsLeft < step.below) return step.seconds;
  // Reached with 7200 seconds or more left.
  return 600;
}

const char* formatCTime(const std::time_t* time, CTimeBuffer& buffer) {
  static constexpr const char* WEEKDAYS[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* MONTHS[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::tm parts{};
  if (time == nullptr || localtime_r(time, &parts) == nullptr) return nullptr;
  // These fields index the name tables, so values outside them give nullptr.
  if (parts.tm_wday < 0 || parts.tm_wday > 6 || parts.tm_mon < 0 || parts.tm_mon > 11) return nullptr;
  // The fixed English names and layout of the C library's ctime, independent of the locale.
  const int written = std::snprintf(buffer.data(), buffer.size(), "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n",
                                    WEEKDAYS[parts.tm_wday], MONTHS[parts.tm_mon], parts.tm_mday, parts.tm_hour,
                                    parts.tm_min, parts.tm_sec, 1900 + parts.tm_year);
  // A failed or truncated write gives nullptr rather than a partial line.
  if (written < 0 || static_cast<std::size_t>(written) >= buffer.size()) return nullptr;
  return buffer.data();
}

std::string formatCTime(std::time_t time) {
  CTimeBuffer buffer;
  const char* text = formatCTime(&time, buffer);
  return text ? std::string(text) : std::string();
}

std::string currentCTime() { return formatCTime(std::time(nullptr)); }

TimeKeeper::TimeKeeper() : TimeKeeper(DEFAULT_SECONDS, DEFAULT_SECONDS) {}

TimeKeeper::TimeKeeper(int blackSeconds, int whiteSeconds) { reset(blackSeconds, whiteSeconds); }

void TimeKeeper::reset(int blackSeconds, int whiteSeconds) {
  clocks_.clear();
  clocks_.emplace_back(blackSeconds, whiteSeconds);
}

void TimeKeeper::pushMove(Player player, int seconds) {
  // Only the mover's entry in the copy changes; the other player's seconds carry over.
  Clock next = clocks_.back();
  (player == BLACK ? next.first : next.second) -= seconds;
  clocks_.push_back(next);
}

void TimeKeeper::popMove() {
  // The first entry is the starting clock, so a take-back needs at least two.
  if (clocks_.size() < 2) throw std::logic_error("TimeKeeper::popMove: no move to take back");
  clocks_.pop_back();
}

int TimeKeeper::timeLeft(Player player) const { return secondsOf(clocks_.back(), player); }

int TimeKeeper::initialTime(Player player) const { return secondsOf(clocks_.front(), player); }

}  // namespace zuk::game_playing

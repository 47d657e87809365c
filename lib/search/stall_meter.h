#ifndef ZUK_SEARCH_STALL_METER_H
#define ZUK_SEARCH_STALL_METER_H

#include <cstdint>

namespace zuk::search {

// How long a search's thread was held off its processor. On a machine whose processors are all
// taken (builds, other engines, the system reclaiming memory) the scheduler may leave a runnable
// thread waiting for a quarter of a second or more. A search ends at its next poll after its limit,
// but that poll comes only once the thread runs again, and the answer goes out later still: a
// search that takes half of a one-second byoyomi loses on time when such a wait falls at its end.
// The time plan keeps a margin for these waits (time_control.h), sized to the longest one seen
// lately.
//
// A searcher's meter compares, at each of its clock readings, the steady time passed since the
// last one with the processor time its thread had in between: the rest is the wait. A reading of
// a new search (another start time) only marks where the next one counts from, so that the time
// between two searches, when the thread sleeps, is never taken for a wait.
class StallMeter {
 public:
  // At a clock reading of the search that started at searchStart (any value that differs between
  // two searches of the meter).
  void read(std::int64_t searchStart);

 private:
  std::int64_t searchStart_ = 0;
  std::int64_t lastSteady_ = -1;
  std::int64_t lastProcessor_ = 0;
};

// Waits shorter than this are the ordinary sharing of a busy processor and are not recorded.
inline constexpr std::int64_t SHORTEST_RECORDED_STALL_MILLISECONDS = 10;
// The recorded longest wait halves every this many milliseconds without a longer one.
inline constexpr std::int64_t STALL_HALF_LIFE_MILLISECONDS = 30000;

// The longest wait of the process's searches lately, in milliseconds: each wait recorded counts at
// its length when it comes and then halves every STALL_HALF_LIFE_MILLISECONDS; the longest of
// these now. 0 on a machine that gives the searches a processor when they need one.
std::int64_t recentStallMilliseconds();

// Records a wait of that many milliseconds, seen now.
void recordStall(std::int64_t milliseconds);

// Test seams: the steady clock and the thread's processor clock the meters read (microseconds;
// null for the real ones), and the recorded wait (cleared).
using StallClock = std::int64_t (*)();
void setStallClocksForTesting(StallClock steady, StallClock processor);
void clearRecordedStallForTesting();

}  // namespace zuk::search

#endif

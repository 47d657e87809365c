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
// A searcher's meter reads the steady clock at each of its clock readings. Only a reading that
// comes SHORTEST_RECORDED_STALL_MILLISECONDS or more after the one before can hold a wait worth
// recording, and only then does the meter read the thread's processor time (a system call, which
// the searcher would otherwise pay at every reading): the wait is the steady time since the last
// such reading less the processor time the thread had since, at most the gap itself. A reading of
// a new search (another start time) only marks where the next one counts from, so that the time
// between two searches, when the thread sleeps, is never taken for a wait.
//
// Until the meters have watched the searches for a while the machine is unknown, and a process's
// first search would get the whole of a short byoyomi on a machine that may hold it off its
// processor: the reading then presumes a wait (PRESUMED_STALL_MILLISECONDS), which shrinks in
// proportion to the search time watched and is gone after STALL_LEARNING_MILLISECONDS of it. A
// wait measured that is longer counts instead.
class StallMeter {
 public:
  // At a clock reading of the search that started at searchStart (any value that differs between
  // two searches of the meter).
  void read(std::int64_t searchStart);

 private:
  std::int64_t searchStart_ = 0;
  // The steady time of the last reading (-1: none yet), and both clocks at the last reading of
  // the processor's (microseconds).
  std::int64_t lastSteady_ = -1;
  std::int64_t anchorSteady_ = 0;
  std::int64_t anchorProcessor_ = 0;
  // Search time watched and not yet added to the process's count (microseconds).
  std::int64_t unreportedWatch_ = 0;
};

// Waits shorter than this are the ordinary sharing of a busy processor and are not recorded.
inline constexpr std::int64_t SHORTEST_RECORDED_STALL_MILLISECONDS = 10;
// The recorded longest wait halves every this many milliseconds without a longer one.
inline constexpr std::int64_t STALL_HALF_LIFE_MILLISECONDS = 30000;
// The wait presumed before any search was watched, and the search time watched after which none is
// presumed. Eight times the presumed wait (the time plan's factor) is a little more than the
// usual margin of a byoyomi of a second: the process's first answer at such a byoyomi keeps about
// 600 ms rather than 500, and later answers on a quiet machine keep what they always kept.
inline constexpr std::int64_t PRESUMED_STALL_MILLISECONDS = 75;
inline constexpr std::int64_t STALL_LEARNING_MILLISECONDS = 1000;

// The longest wait of the process's searches lately, in milliseconds: each wait recorded counts at
// its length when it comes and then halves every STALL_HALF_LIFE_MILLISECONDS; the longest of
// these now, or the wait still presumed (presumedStallMilliseconds) where that is longer. 0 on a
// machine that gives the searches a processor when they need one, once a second of search was
// watched.
std::int64_t recentStallMilliseconds();
// The part of PRESUMED_STALL_MILLISECONDS still presumed: all of it before any search time was
// watched, nothing from STALL_LEARNING_MILLISECONDS of it on.
std::int64_t presumedStallMilliseconds();

// Records a wait of that many milliseconds, seen now.
void recordStall(std::int64_t milliseconds);

// Test seams: the steady clock and the thread's processor clock the meters read (microseconds;
// null for the real ones), and the recorded wait (cleared) with the search time watched so far
// (by default enough that nothing is presumed; 0 for a fresh process).
using StallClock = std::int64_t (*)();
void setStallClocksForTesting(StallClock steady, StallClock processor);
void clearRecordedStallForTesting(std::int64_t watchedMilliseconds = STALL_LEARNING_MILLISECONDS);

}  // namespace zuk::search

#endif

#ifndef ZUK_SEARCH_DEADLINE_TIMER_H
#define ZUK_SEARCH_DEADLINE_TIMER_H

#include <atomic>
#include <cstdint>

namespace zuk::search {

// The process's one timer thread: it sleeps until the earliest deadline of the running searches
// and then raises that search's flag, which the search's poll reads at every node. A searcher
// that reads the clock only every so many nodes comes late by however long those nodes take, and
// on a machine where the process gets a small share of a processor (or where fresh pages are
// slow) that can be seconds; the flag comes at the deadline whatever the node rate, so the search
// tests its limits at its next node.
//
// The flag says "read the clock now", never "stop": the search decides from its own clock (a
// test's clock double included) whether a limit has passed, so a flag raised early or in vain
// costs one test. Deadlines are in the steady clock's milliseconds (steadyNow).
//
// The thread is made at the first schedule and lives as long as the process, asleep while no
// deadline is pending. Several searches may be pending at once (the move's own search and runs on
// the opponent's time); each is known by its flag, whose owner cancels it before the flag goes.
namespace deadline_timer {

// Replaces the flag's pending deadlines by these two (either may be NONE): once the steady clock
// passes each, the thread stores true into the flag. A deadline already passed is not left to the
// thread: the caller stores true into the flag before it returns.
inline constexpr std::int64_t NONE = INT64_MAX;
void schedule(std::atomic<bool>& flag, std::int64_t first, std::int64_t second);
// The same with the deadlines that `read` gives for `owner` at the moment of the replacement,
// under the timer's lock: when several threads move one flag's deadlines at once (the searcher
// starting its search, another thread moving its limits), the last replacement reads what every
// earlier one had stored, so the deadlines left pending are those of the latest start and limits.
// `read` runs under the timer's lock: a few loads, no system call, no lock.
struct Deadlines {
  std::int64_t first = NONE;
  std::int64_t second = NONE;
};
using DeadlineReading = Deadlines (*)(const void* owner);
void schedule(std::atomic<bool>& flag, DeadlineReading read, const void* owner);
// Drops the flag's deadlines; once it returns the thread never touches the flag again. Makes no
// thread when none was made.
void cancel(std::atomic<bool>& flag);
// The steady clock in milliseconds.
std::int64_t steadyNow();
// The number of flags with a deadline pending (for tests).
int pendingCount();

}  // namespace deadline_timer

}  // namespace zuk::search

#endif

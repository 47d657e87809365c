#ifndef ZUK_CORE_PLATFORM_H
#define ZUK_CORE_PLATFORM_H

#include <cstddef>
#include <cstdint>

// The few facts the library needs from the operating system, behind one small interface so that
// nothing else includes system headers. Every reading is best effort: a reading that fails gives
// 0, and callers treat 0 as "no measurement".
namespace zuk {

// Wall-clock time in milliseconds since the epoch. It is wall time (not a steady clock) because
// the timers compare it with times taken by other parts of the program and logged with games.
std::int64_t nowMilliseconds();

// Milliseconds of a clock that never jumps (not the calendar's): for spans, such as the time since
// a move request was read.
std::int64_t steadyMilliseconds();

namespace misc {

// Bytes of this process currently resident in physical memory; 0 when they cannot be read.
std::size_t residentMemoryBytes();

// Total physical memory of the machine in bytes; 0 when it cannot be read.
std::uint64_t totalPhysicalMemoryBytes();

// Number of processors online; 0 when it cannot be read.
int processorCount();

// A fast, monotonically increasing tick count for benchmarks: the processor's time-stamp counter
// where the processor has one, else nanoseconds of a steady clock.
std::uint64_t readCycleCounter();

// Writes all of size bytes to the file descriptor, going on after interrupted and partial writes.
// False when the descriptor refuses (a closed pipe, a full device) before everything is written.
bool writeAll(int fd, const char* data, std::size_t size);

}  // namespace misc
}  // namespace zuk

#endif

/*
 * Measures how long search threads were held off their processor and keeps one process-wide record
 * of the longest recent wait, which halves over time. Each StallMeter::read adds watched time to a
 * shared counter and passes long enough waits to recordStall. recentStallMilliseconds returns the
 * larger of the decayed record and the wait still presumed from too little watched time. Both
 * clocks are read through atomic hooks that tests may replace.
 */
#include "search/stall_meter.h"

#include "core/platform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

namespace zuk::search {
namespace {

std::atomic<StallClock> steadyHook{&misc::steadyMicroseconds};
std::atomic<StallClock> processorHook{&misc::threadProcessorMicroseconds};

// The search time the meters have watched (microseconds), added in pieces of at least
// SHORTEST_RECORDED_STALL_MILLISECONDS, so that a reading seldom touches the shared word.
std::atomic<std::int64_t> watchedMicroseconds{0};

// The longest wait recorded and the steady time (microseconds) it was recorded at.
std::mutex recordMutex;
// Both values are read and written only under recordMutex.
std::int64_t recordedStall = 0;
std::int64_t recordedAt = 0;

// The recorded wait as it counts at the steady time now (microseconds).
std::int64_t decayedStall(std::int64_t now) {
  if (recordedStall == 0) return 0;
  // Example: 200 ms recorded 60 s ago gives halves = 2, so it counts as 50 ms.
  const double halves = static_cast<double>(now - recordedAt) / (1000.0 * STALL_HALF_LIFE_MILLISECONDS);
  // A now before recordedAt, as after swapping test clocks, counts the wait at full length.
  if (halves <= 0.0) return recordedStall;
  return static_cast<std::int64_t>(static_cast<double>(recordedStall) * std::exp2(-halves));
}

}  // namespace

void StallMeter::read(std::int64_t searchStart) {
  constexpr std::int64_t SHORTEST = SHORTEST_RECORDED_STALL_MILLISECONDS * 1000;
  const std::int64_t steady = steadyHook.load(std::memory_order_relaxed)();
  // The first reading, or one of a new search, only sets anchors, so sleep between searches is
  // never counted.
  if (searchStart != searchStart_ || lastSteady_ < 0) {
    searchStart_ = searchStart;
    lastSteady_ = anchorSteady_ = steady;
    anchorProcessor_ = processorHook.load(std::memory_order_relaxed)();
    return;
  }
  const std::int64_t gap = steady - lastSteady_;
  lastSteady_ = steady;
  unreportedWatch_ += gap;
  if (unreportedWatch_ >= SHORTEST) {
    watchedMicroseconds.fetch_add(unreportedWatch_, std::memory_order_relaxed);
    unreportedWatch_ = 0;
  }
  // Short gaps leave the anchors alone, so the next processor reading spans them too.
  if (gap < SHORTEST) return;
  const std::int64_t processor = processorHook.load(std::memory_order_relaxed)();
  // Example: 50 ms steady since the anchor, 20 ms of processor time and a 40 ms gap give min(40,
  // 30), so 30 ms is recorded.
  const std::int64_t waited = std::min(gap, (steady - anchorSteady_) - (processor - anchorProcessor_));
  anchorSteady_ = steady;
  anchorProcessor_ = processor;
  if (waited >= SHORTEST) recordStall(waited / 1000);
}

std::int64_t presumedStallMilliseconds() {
  const std::int64_t watched = watchedMicroseconds.load(std::memory_order_relaxed);
  constexpr std::int64_t LEARNING = STALL_LEARNING_MILLISECONDS * 1000;
  if (watched >= LEARNING) return 0;
  // Example: 250 ms watched gives 75 × 750000 / 1000000 = 56 ms, truncated.
  return PRESUMED_STALL_MILLISECONDS * (LEARNING - std::max<std::int64_t>(watched, 0)) / LEARNING;
}

std::int64_t recentStallMilliseconds() {
  const std::int64_t now = steadyHook.load(std::memory_order_relaxed)();
  const std::int64_t presumed = presumedStallMilliseconds();
  std::lock_guard<std::mutex> guard(recordMutex);
  return std::max(decayedStall(now), presumed);
}

void recordStall(std::int64_t milliseconds) {
  const std::int64_t now = steadyHook.load(std::memory_order_relaxed)();
  std::lock_guard<std::mutex> guard(recordMutex);
  // A wait no longer than the record's decayed value is dropped.
  if (milliseconds <= decayedStall(now)) return;
  recordedStall = milliseconds;
  recordedAt = now;
}

void setStallClocksForTesting(StallClock steady, StallClock processor) {
  // A null clock restores the real one.
  steadyHook.store(steady ? steady : &misc::steadyMicroseconds);
  processorHook.store(processor ? processor : &misc::threadProcessorMicroseconds);
}

void clearRecordedStallForTesting(std::int64_t watchedMilliseconds) {
  watchedMicroseconds.store(watchedMilliseconds * 1000);
  std::lock_guard<std::mutex> guard(recordMutex);
  recordedStall = 0;
  recordedAt = 0;
}

}  // namespace zuk::search

#include "search/stall_meter.h"

#include "core/platform.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace zuk::search {
namespace {

std::atomic<StallClock> steadyHook{&misc::steadyMicroseconds};
std::atomic<StallClock> processorHook{&misc::threadProcessorMicroseconds};

// The longest wait recorded and the steady time (microseconds) it was recorded at.
std::mutex recordMutex;
std::int64_t recordedStall = 0;
std::int64_t recordedAt = 0;

// The recorded wait as it counts at the steady time now (microseconds).
std::int64_t decayedStall(std::int64_t now) {
  if (recordedStall == 0) return 0;
  const double halves = static_cast<double>(now - recordedAt) / (1000.0 * STALL_HALF_LIFE_MILLISECONDS);
  if (halves <= 0.0) return recordedStall;
  return static_cast<std::int64_t>(static_cast<double>(recordedStall) * std::exp2(-halves));
}

}  // namespace

void StallMeter::read(std::int64_t searchStart) {
  const std::int64_t steady = steadyHook.load(std::memory_order_relaxed)();
  const std::int64_t processor = processorHook.load(std::memory_order_relaxed)();
  if (searchStart == searchStart_ && lastSteady_ >= 0) {
    const std::int64_t waited = (steady - lastSteady_) - (processor - lastProcessor_);
    if (waited >= SHORTEST_RECORDED_STALL_MILLISECONDS * 1000) recordStall(waited / 1000);
  }
  searchStart_ = searchStart;
  lastSteady_ = steady;
  lastProcessor_ = processor;
}

std::int64_t recentStallMilliseconds() {
  const std::int64_t now = steadyHook.load(std::memory_order_relaxed)();
  std::lock_guard<std::mutex> guard(recordMutex);
  return decayedStall(now);
}

void recordStall(std::int64_t milliseconds) {
  const std::int64_t now = steadyHook.load(std::memory_order_relaxed)();
  std::lock_guard<std::mutex> guard(recordMutex);
  if (milliseconds <= decayedStall(now)) return;
  recordedStall = milliseconds;
  recordedAt = now;
}

void setStallClocksForTesting(StallClock steady, StallClock processor) {
  steadyHook.store(steady ? steady : &misc::steadyMicroseconds);
  processorHook.store(processor ? processor : &misc::threadProcessorMicroseconds);
}

void clearRecordedStallForTesting() {
  std::lock_guard<std::mutex> guard(recordMutex);
  recordedStall = 0;
  recordedAt = 0;
}

}  // namespace zuk::search

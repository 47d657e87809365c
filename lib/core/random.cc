#include "core/random.h"

#include <boost/random/mersenne_twister.hpp>

#include <unistd.h>

#include <chrono>
#include <mutex>

namespace zuk {
namespace {

constexpr std::uint32_t FIXED_SEED = 5489;

struct LockedGenerator {
  explicit LockedGenerator(std::uint32_t seed) : engine(seed) {}

  std::uint32_t draw() {
    std::lock_guard<std::mutex> lock(mutex);
    ++draws;
    return static_cast<std::uint32_t>(engine());
  }

  void drawMany(std::uint32_t* out, std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint32_t>(engine());
    draws += count;
  }

  std::mutex mutex;
  boost::random::mt11213b engine;
  std::uint64_t draws = 0;
};

LockedGenerator& fixedSeedGenerator() {
  static LockedGenerator generator(FIXED_SEED);
  return generator;
}

// The finishing step of the splitmix64 generator: every input bit reaches every output bit.
std::uint64_t mixBits(std::uint64_t x) {
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

// Two engines started in the same second by one GUI must not play the same "random" games: the
// seed mixes a clock read to the nanosecond with the process id.
std::uint32_t timeSeed() {
  const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
  const auto steady = std::chrono::steady_clock::now().time_since_epoch().count();
  const std::uint64_t mixed = mixBits(static_cast<std::uint64_t>(ticks) ^ mixBits(static_cast<std::uint64_t>(steady)) ^
                                      (static_cast<std::uint64_t>(::getpid()) << 40));
  return static_cast<std::uint32_t>(mixed ^ (mixed >> 32));
}

LockedGenerator& timeSeedGenerator() {
  static LockedGenerator generator(timeSeed());
  return generator;
}

}  // namespace

std::uint32_t randomWithFixedSeed() { return fixedSeedGenerator().draw(); }

void drawWithFixedSeed(std::uint32_t* out, std::size_t count) { fixedSeedGenerator().drawMany(out, count); }

std::uint32_t randomWithTimeSeed() { return timeSeedGenerator().draw(); }

std::uint64_t fixedSeedDrawCount() {
  LockedGenerator& generator = fixedSeedGenerator();
  std::lock_guard<std::mutex> lock(generator.mutex);
  return generator.draws;
}

}  // namespace zuk

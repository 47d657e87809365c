#include "core/random.h"

#include <boost/random/mersenne_twister.hpp>

#include <ctime>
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

LockedGenerator& timeSeedGenerator() {
  static LockedGenerator generator(static_cast<std::uint32_t>(std::time(nullptr)));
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

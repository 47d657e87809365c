#include "search/eval_noise_table.h"

#include "core/platform.h"

#include <boost/math/constants/constants.hpp>
#include <boost/random/mersenne_twister.hpp>

#include <cmath>

namespace zuk::search {

std::array<std::int32_t, EVAL_NOISE_TABLE_SIZE> evalNoiseTable{};

namespace {

boost::random::mt11213b& generator() {
  static boost::random::mt11213b engine(static_cast<std::uint32_t>(misc::nowMilliseconds()));
  return engine;
}

// A uniform double in [0, 1): the generator's 32-bit output times 2^-32.
double uniform01() { return generator()() * (1.0 / 4294967296.0); }

std::int32_t evenTowardZero(double value) {
  const auto truncated = static_cast<std::int32_t>(value);
  return truncated / 2 * 2;
}

}  // namespace

void fillEvalNoiseTable(double scale) {
  // Box-Muller: each pair of entries comes from two uniform draws, the cosine and the sine of one
  // angle at one radius. Pairs never span two fills.
  constexpr double TWO_PI = 2.0 * boost::math::constants::pi<double>();
  for (int j = 0; j < EVAL_NOISE_TABLE_SIZE; j += 2) {
    const double r1 = uniform01();
    const double r2 = uniform01();
    const double rho = std::sqrt(-2.0 * std::log(1.0 - r2));
    evalNoiseTable[j] = evenTowardZero(rho * std::cos(TWO_PI * r1) * scale);
    evalNoiseTable[j + 1] = evenTowardZero(rho * std::sin(TWO_PI * r1) * scale);
  }
}

void seedEvalNoiseGeneratorForTesting(std::uint32_t seed) { generator().seed(seed); }

}  // namespace zuk::search

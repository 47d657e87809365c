#include "core/random.h"

#include <gtest/gtest.h>
#include <boost/random/mersenne_twister.hpp>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

namespace zuk {
namespace {

// A reference generator positioned where the process-wide fixed-seed one stands now.
boost::random::mt11213b fixedSeedReferenceAtCurrentPosition() {
  boost::random::mt11213b reference(5489);
  reference.discard(fixedSeedDrawCount());
  return reference;
}

TEST(RandomTest, MersenneTwisterParameterSetGivesPublishedCheckValues) {
  // The first outputs from seed 5489 and the published 10,000th output of mt11213b pin the
  // parameter set: any other twister (mt19937 included) differs at once.
  boost::random::mt11213b generator(5489);
  const std::uint32_t first[] = {4013899583u, 1879581045u, 3673615093u, 706127422u, 2743081796u};
  for (std::uint32_t expected : first) EXPECT_EQ(generator(), expected);
  generator.discard(10000 - 5 - 1);
  EXPECT_EQ(generator(), 3809585648u);
}

TEST(RandomTest, FixedSeedGeneratorContinuesTheSequenceFromSeed5489) {
  boost::random::mt11213b reference = fixedSeedReferenceAtCurrentPosition();
  const std::uint64_t before = fixedSeedDrawCount();
  for (int i = 0; i < 100; ++i) ASSERT_EQ(randomWithFixedSeed(), reference()) << "draw " << before + i;
  EXPECT_EQ(fixedSeedDrawCount(), before + 100);
}

TEST(RandomTest, DrawingManyAtOnceContinuesTheSameSequence) {
  boost::random::mt11213b reference = fixedSeedReferenceAtCurrentPosition();
  const std::uint64_t before = fixedSeedDrawCount();
  std::vector<std::uint32_t> drawn(1000);
  drawWithFixedSeed(drawn.data(), drawn.size());
  for (std::uint32_t value : drawn) ASSERT_EQ(value, reference());
  EXPECT_EQ(fixedSeedDrawCount(), before + 1000);
  EXPECT_EQ(randomWithFixedSeed(), reference());
}

TEST(RandomTest, ConcurrentDrawsHandOutEachNumberOfTheSequenceOnce) {
  constexpr int THREADS = 4;
  constexpr int DRAWS = 20000;
  boost::random::mt11213b reference = fixedSeedReferenceAtCurrentPosition();
  std::vector<std::vector<std::uint32_t>> drawn(THREADS);
  std::vector<std::thread> threads;
  for (int t = 0; t < THREADS; ++t)
    threads.emplace_back([&drawn, t] {
      for (int i = 0; i < DRAWS; ++i) drawn[t].push_back(randomWithFixedSeed());
    });
  for (std::thread& thread : threads) thread.join();

  std::vector<std::uint32_t> all;
  for (const auto& part : drawn) all.insert(all.end(), part.begin(), part.end());
  std::vector<std::uint32_t> expected(THREADS * DRAWS);
  for (std::uint32_t& value : expected) value = reference();
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

// The time-seeded generator is seeded at its first call from more than the calendar second:
// two programs started in the same second must not draw alike. A fresh process (the death-test
// child re-runs only this test) shows that its first draws are not those of a generator seeded
// with the second of that call. (Engines started together drawing apart is tested through the
// engine program.)
void exitWithTimeSeedCheck() {
  const std::time_t before = std::time(nullptr);
  const std::uint32_t first = randomWithTimeSeed();
  const std::uint32_t second = randomWithTimeSeed();
  const std::time_t after = std::time(nullptr);
  for (std::time_t seed = before; seed <= after; ++seed) {
    boost::random::mt11213b reference(static_cast<std::uint32_t>(seed));
    if (reference() == first && reference() == second) std::exit(1);
  }
  std::exit(0);
}

TEST(RandomDeathTest, TimeSeededGeneratorIsNotSeededWithTheSecondAlone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(exitWithTimeSeedCheck(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zuk

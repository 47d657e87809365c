#ifndef ZUK_CORE_RANDOM_H
#define ZUK_CORE_RANDOM_H

#include <cstddef>
#include <cstdint>

namespace zuk {

// The library's only two sources of random numbers, both process-wide 32-bit Mersenne
// Twisters of the mt11213b parameter set, created and seeded on their first call.
//
// The fixed-seed one (seed 5489) fills start-up tables, so that the hash summands and the
// path codes are the same in every run; the start-up sequence is its first user and the
// order of its draws decides those tables' contents.
//
// The time-seeded one (seeded at its first call from the clock, read to the nanosecond, and the
// process id, so that two programs started together draw apart) serves choices that should
// differ between games: the random player and the weighted book choice.
//
// Callers reduce the value themselves (remainder); there are no ranges or distributions.
// Each draw takes a lock: the draws are rare, and two threads drawing at once must not tear
// the generator's state.
std::uint32_t randomWithFixedSeed();
std::uint32_t randomWithTimeSeed();

// The next `count` numbers of the fixed-seed generator, the same as that many calls of
// randomWithFixedSeed, drawn under one lock: the big start-up tables take millions of draws.
void drawWithFixedSeed(std::uint32_t* out, std::size_t count);

// How many numbers the fixed-seed generator has handed out so far; the start-up record
// keeps it per step to show which table drew which part of the sequence.
std::uint64_t fixedSeedDrawCount();

}  // namespace zuk

#endif

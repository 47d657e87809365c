#ifndef ZUK_SEARCH_EVAL_NOISE_TABLE_H
#define ZUK_SEARCH_EVAL_NOISE_TABLE_H

#include <array>
#include <cstdint>

namespace zuk::search {

// Optional randomness for the quiescence searches: 4096 normally distributed even integers,
// refilled before each search, of which a quiescence node adds the entry chosen by word 1 of its
// position key (& 4095) to its static value. One position thus gets the same noise throughout a
// search, and two searches play slightly differently.
//
// Only used when LibraryConfig::evaluationNoisePercent is not 0 (the start value). The table and
// its generator are process-wide and unlocked: a fill must not run while another thread's search
// reads the table, which the search player ensures by filling before its search starts.
inline constexpr int EVAL_NOISE_TABLE_SIZE = 4096;
extern std::array<std::int32_t, EVAL_NOISE_TABLE_SIZE> evalNoiseTable;

// Overwrites the table with normal samples of standard deviation `scale`, each truncated toward
// zero and then rounded toward zero to an even number. The samples come in pairs from two uniform
// draws each (Box-Muller), from one mt11213b generator seeded with the millisecond clock at its
// first use.
void fillEvalNoiseTable(double scale);

// Test seam: reseeds the generator, so that a test can reproduce a fill.
void seedEvalNoiseGeneratorForTesting(std::uint32_t seed);

}  // namespace zuk::search

#endif

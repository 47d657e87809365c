// Nanoseconds per transposition-table operation at 10, 50 and 90 % fill of a table of one
// million records: allocate of a new key, allocate of a key already held, and find of a key
// already held. Then the same with two threads working on tables of their own at once, which
// shows what the shared entry and bucket pools (and their spin locks) cost under contention.
// Keys come from a seeded generator, so runs compare across changes.

#include "bench_arguments.h"
#include "median_timing.h"
#include "search/simple_hash_table.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

using zuk::hash::BoardKey;
using zuk::hash::HashKey;
using zuk::search::SimpleHashTable;

constexpr std::uint32_t CAPACITY = 1000000;
constexpr int FILLS[] = {10, 50, 90};
// New keys inserted per timed repetition; small next to the fill so the fill barely moves.
constexpr std::uint32_t NEW_PER_REPETITION = 2000;
constexpr std::uint32_t LOOKUPS = 200000;

std::vector<HashKey> randomKeys(std::size_t n, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<HashKey> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::uint64_t a = rng(), b = rng(), c = rng();
    keys.emplace_back(BoardKey(static_cast<std::uint32_t>(a) & ~1u, static_cast<std::uint32_t>(a >> 32),
                               static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)),
                      static_cast<std::uint32_t>(c) & 0x3ffff);
  }
  return keys;
}

struct Figures {
  double allocateNew[3];
  double allocateHit[3];
  double find[3];
};

// One table's run over the three fills; keys are drawn from `seed`.
Figures measure(std::uint64_t seed) {
  const std::vector<HashKey> keys =
      randomKeys(CAPACITY * 9 / 10 + NEW_PER_REPETITION * zuk::bench::REPETITIONS * 3 + 1, seed);
  std::mt19937 pick(static_cast<std::uint32_t>(seed));
  SimpleHashTable table(CAPACITY);
  Figures figures{};
  std::size_t next = 0;
  for (int f = 0; f < 3; ++f) {
    const std::size_t target = static_cast<std::size_t>(CAPACITY) * static_cast<std::size_t>(FILLS[f]) / 100;
    while (table.size() < target) table.allocate(keys[next++], 0);
    figures.allocateNew[f] = zuk::bench::medianNanosecondsPerOp(NEW_PER_REPETITION, [&] {
      for (std::uint32_t i = 0; i < NEW_PER_REPETITION; ++i) table.allocate(keys[next++], 0);
    });
    std::vector<HashKey> held;
    held.reserve(LOOKUPS);
    for (std::uint32_t i = 0; i < LOOKUPS; ++i) held.push_back(keys[pick() % next]);
    figures.allocateHit[f] = zuk::bench::medianNanosecondsPerOp(LOOKUPS, [&] {
      for (const HashKey& key : held) table.allocate(key, 0);
    });
    std::uint64_t found = 0;
    figures.find[f] = zuk::bench::medianNanosecondsPerOp(LOOKUPS, [&] {
      for (const HashKey& key : held) found += table.find(key) != nullptr;
    });
    if (found != static_cast<std::uint64_t>(LOOKUPS) * zuk::bench::REPETITIONS) std::printf("lookup missed!\n");
  }
  return figures;
}

void print(const char* title, const Figures& figures) {
  std::printf("%s\n%-16s %10s %10s %10s\n", title, "ns per call", "10 %", "50 %", "90 %");
  const struct {
    const char* name;
    const double* values;
  } rows[] = {{"allocate (new)", figures.allocateNew}, {"allocate (hit)", figures.allocateHit}, {"find", figures.find}};
  for (const auto& row : rows)
    std::printf("%-16s %10.1f %10.1f %10.1f\n", row.name, row.values[0], row.values[1], row.values[2]);
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "table");
  std::printf("table of %u records, entry %zu bytes\n", CAPACITY, zuk::search::PooledHashTable::entryBytes());
  print("one thread", measure(1));
  Figures second{};
  std::thread other([&second] { second = measure(2); });
  const Figures first = measure(3);
  other.join();
  print("two threads, first", first);
  print("two threads, second", second);
  return 0;
}

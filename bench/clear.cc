// What preparing a search costs on its clock: a new checkmate searcher against one kept from the
// last search and cleared, and clearing the search's table.
//
//   clear
//
// Lines on standard output, each time the median of several runs, with the minor page faults
// of the operation (the pages it touched first):
//  - the first DualDfpn of the process, then later ones, each made after the last one went, then
//    while the others live;
//  - DualDfpn::clear() after a search's worth of questions: the seeded endgames of bench/dual_dfpn
//    with their variants at one budget, and the records the searcher held;
//  - SimpleHashTable::clear() on a table without a record limit (the engine's: its buckets cover
//    three million records) holding a few records to tens of thousands.
#include "checkmate/dual_dfpn.h"
#include "search/simple_hash_table.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

#include "support/brute_force_moves.h"
#include "support/mate_reference.h"
#include "support/position_builder.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

using namespace zuk;

namespace {

constexpr int REPETITIONS = 7;

struct Sample {
  double micros = 0;
  long faults = 0;
};

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

template <class F>
Sample measure(F&& run) {
  const long faults = minorFaults();
  const auto start = std::chrono::steady_clock::now();
  run();
  const auto stop = std::chrono::steady_clock::now();
  return {std::chrono::duration<double, std::micro>(stop - start).count(), minorFaults() - faults};
}

Sample median(std::vector<Sample> samples) {
  std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.micros < b.micros; });
  return samples[samples.size() / 2];
}

void print(const char* what, const Sample& s) {
  std::printf("%-58s %12.1f us %8ld faults\n", what, s.micros, s.faults);
}

struct Question {
  explicit Question(const state::SimpleState& s) : state(s), key(hash::HashKey::fromState(s)) {}
  state::NumEffectState state;
  hash::HashKey key;
};

std::vector<Question> questions() {
  std::mt19937 rng(27);
  std::vector<Question> list;
  for (int bases = 0; bases < 300;) {
    const state::SimpleState s = test::randomEndgame(rng);
    if (test::isKingAttacked(s, s.turn())) continue;
    ++bases;
    list.emplace_back(s);
    for (const state::SimpleState& variant : test::farPawnVariants(s, 2)) list.emplace_back(variant);
  }
  return list;
}

void ask(checkmate::DualDfpn& searcher, const std::vector<Question>& list, int limit) {
  for (const Question& q : list) {
    Move best;
    searcher.isWinningState(limit, q.state, q.key, checkmate::PathEncoding(q.state.turn()), best, MOVE_INVALID);
  }
}

void constructions() {
  std::unique_ptr<checkmate::DualDfpn> searcher;
  print("first DualDfpn of the process", measure([&] { searcher = std::make_unique<checkmate::DualDfpn>(-1, -1); }));
  std::vector<Sample> later;
  for (int r = 0; r < REPETITIONS; ++r) {
    searcher.reset();
    later.push_back(measure([&] { searcher = std::make_unique<checkmate::DualDfpn>(-1, -1); }));
  }
  print("a later DualDfpn (the last one gone)", median(later));
  // As when the last searcher is still held (a search on the opponent's time, a deletion queued
  // for the background): the new one's memory comes fresh from the system.
  std::vector<std::unique_ptr<checkmate::DualDfpn>> alive;
  std::vector<Sample> fresh;
  for (int r = 0; r < REPETITIONS; ++r)
    fresh.push_back(measure([&] { alive.push_back(std::make_unique<checkmate::DualDfpn>(-1, -1)); }));
  print("a later DualDfpn (the others still alive)", median(fresh));
}

void searcherClears() {
  const std::vector<Question> list = questions();
  checkmate::DualDfpn searcher(-1, -1);
  for (const int limit : {200, 1000}) {
    std::vector<Sample> samples;
    std::uint32_t records = 0;
    for (int r = 0; r < REPETITIONS; ++r) {
      ask(searcher, list, limit);
      records = searcher.tableFor(BLACK).size() + searcher.tableFor(WHITE).size() +
                searcher.smallTableFor(BLACK).size() + searcher.smallTableFor(WHITE).size();
      samples.push_back(measure([&] { searcher.clear(); }));
    }
    char what[100];
    std::snprintf(what, sizeof what, "DualDfpn::clear, %zu questions at %d (%u records)", list.size(), limit, records);
    print(what, median(samples));
  }
}

void tableClears() {
  search::SimpleHashTable table(~std::uint32_t{0});
  std::mt19937_64 rng(5);
  for (const std::uint32_t records : {0u, 1000u, 5000u, 50000u}) {
    std::vector<Sample> samples;
    for (int r = 0; r < REPETITIONS; ++r) {
      for (std::uint32_t i = 0; i < records; ++i) {
        const std::uint64_t a = rng(), b = rng();
        table.allocate(
            hash::HashKey(hash::BoardKey(static_cast<std::uint32_t>(a) & ~1u, static_cast<std::uint32_t>(a >> 32),
                                         static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(b >> 32)),
                          0),
            0);
      }
      samples.push_back(measure([&] { table.clear(); }));
    }
    char what[100];
    std::snprintf(what, sizeof what, "SimpleHashTable::clear, %u buckets, %u records", table.bucketCount(), records);
    print(what, median(samples));
  }
}

}  // namespace

int main(int argc, char**) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: clear (no arguments)\n");
    return 2;
  }
  constructions();
  searcherClears();
  tableClears();
  return 0;
}

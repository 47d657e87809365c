// Exchange evaluation and progress measures: SEE calls per second over every legal move of a
// fixed set of middle-game positions (both evaluators), and the cost of a progress update after
// a move against a fresh construction of the same record. The positions come from seeded random
// games, so the figures compare across changes. Heap allocations inside the timed loops are
// counted through the global operator new and reported; there should be none.

#include "eval/see.h"
#include "bench_arguments.h"
#include "eval/king_area_progress.h"
#include "median_timing.h"
#include "move_generation/all_moves.h"
#include "seeded_random_games.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

namespace {

std::uint64_t allocations = 0;

}  // namespace

void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using zuk::Move;
using zuk::state::NumEffectState;

struct Sample {
  NumEffectState state;
  std::vector<Move> moves;
};

std::vector<Sample> middleGamePositions() {
  std::vector<Sample> samples;
  zuk::bench::playSeededRandomGames(12, 80, [&](const NumEffectState& state, Move, int ply) {
    if (ply < 40 || ply % 10 != 0) return;
    zuk::move_generation::MoveVector legal;
    zuk::move_generation::generateAllLegalMoves(state, legal);
    samples.push_back(Sample{state, std::vector<Move>(legal.begin(), legal.end())});
  });
  return samples;
}

}  // namespace

// Heap allocations made inside the timed bodies only (the timing helper keeps its own samples).
std::uint64_t allocationsInLoops = 0;

template <class F>
auto counted(F&& body) {
  return [&body] {
    const std::uint64_t before = allocations;
    body();
    allocationsInLoops += allocations - before;
  };
}

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "see");
  const std::vector<Sample> samples = middleGamePositions();
  long moveCount = 0;
  for (const Sample& s : samples) moveCount += static_cast<long>(s.moves.size());
  std::printf("%zu middle-game positions, %ld legal moves\n", samples.size(), moveCount);

  const int rounds = 200;
  long sink = 0;
  const double seeNs = zuk::bench::medianNanosecondsPerOp(moveCount * rounds, counted([&] {
                                                            for (int r = 0; r < rounds; ++r)
                                                              for (const Sample& s : samples)
                                                                for (const Move m : s.moves)
                                                                  sink += zuk::eval::computeSee(
                                                                      s.state, m, zuk::PieceMask(), zuk::PieceMask());
                                                          }));
  const double pinsNs = zuk::bench::medianNanosecondsPerOp(
      moveCount * rounds, counted([&] {
        for (int r = 0; r < rounds; ++r)
          for (const Sample& s : samples)
            for (const Move m : s.moves)
              sink += m.player() == zuk::BLACK ? zuk::eval::computeSeeWithPins<zuk::BLACK>(s.state, m)
                                               : zuk::eval::computeSeeWithPins<zuk::WHITE>(s.state, m);
      }));
  std::printf("computeSee                %7.1f ns per call, %6.2f M calls/s\n", seeNs, 1e3 / seeNs);
  std::printf("computeSeeWithPins        %7.1f ns per call, %6.2f M calls/s\n", pinsNs, 1e3 / pinsNs);

  // Every legal move made once on a copy, whose change sets then describe that move; the
  // update of the record of the position before (copied first, as a search does) is timed
  // against a construction from the position after.
  struct After {
    NumEffectState state;
    Move move;
    std::size_t sample;
  };
  std::vector<After> afters;
  std::vector<zuk::eval::KingAreaProgressWithControl> records;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    records.emplace_back(samples[i].state);
    for (const Move m : samples[i].moves) {
      afters.push_back(After{samples[i].state, m, i});
      afters.back().state.makeMove(m);
    }
  }
  const int updateRounds = 100;
  const long ops = static_cast<long>(afters.size()) * updateRounds;
  const double plainUpdateNs = zuk::bench::medianNanosecondsPerOp(ops, counted([&] {
                                                                    for (int r = 0; r < updateRounds; ++r)
                                                                      for (const After& a : afters) {
                                                                        zuk::eval::KingAreaProgress copy =
                                                                            records[a.sample];
                                                                        copy.update(a.state, a.move);
                                                                        sink += copy.progress(0);
                                                                      }
                                                                  }));
  const double updateNs = zuk::bench::medianNanosecondsPerOp(ops, counted([&] {
                                                               for (int r = 0; r < updateRounds; ++r)
                                                                 for (const After& a : afters) {
                                                                   zuk::eval::KingAreaProgressWithControl copy =
                                                                       records[a.sample];
                                                                   copy.update(a.state, a.move);
                                                                   sink += copy.progress(0);
                                                                 }
                                                             }));
  const double plainConstructNs =
      zuk::bench::medianNanosecondsPerOp(ops, counted([&] {
                                           for (int r = 0; r < updateRounds; ++r)
                                             for (const After& a : afters)
                                               sink += zuk::eval::KingAreaProgress(a.state).progress(0);
                                         }));
  const double constructNs =
      zuk::bench::medianNanosecondsPerOp(ops, counted([&] {
                                           for (int r = 0; r < updateRounds; ++r)
                                             for (const After& a : afters)
                                               sink += zuk::eval::KingAreaProgressWithControl(a.state).progress(0);
                                         }));
  std::printf("KingAreaProgress            update %6.1f ns, construction %6.1f ns\n", plainUpdateNs, plainConstructNs);
  std::printf("KingAreaProgressWithControl update %6.1f ns, construction %6.1f ns\n", updateNs, constructNs);
  std::printf("heap allocations in the timed loops: %llu\n", static_cast<unsigned long long>(allocationsInLoops));
  return sink == 42 ? 1 : 0;
}

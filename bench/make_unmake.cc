// Nanoseconds per make+undo pair, by kind of move, with an empty callback: drops, moves to an
// empty square, captures and king moves (simple or capturing), over every legal move of a fixed
// set of positions from seeded random games. Also the one-way makeMove on a copy, the path of
// the game history. The positions and moves are the same on every run, so figures compare
// across changes.

#include "bench_arguments.h"
#include "legal_moves_by_make.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using zuk::Move;
using zuk::Position;
using zuk::state::NumEffectState;

enum Kind { DROP, SIMPLE, CAPTURE, KING_MOVE, KIND_COUNT };
const char* const KIND_NAMES[KIND_COUNT] = {"drop", "simple move", "capture", "king move"};

Kind kindOf(const NumEffectState& s, Move m) {
  if (m.isDrop()) return DROP;
  if (s.boardWord(m.from()).ptype() == zuk::KING) return KING_MOVE;
  return s.boardWord(m.to()).isEmptyCell() ? SIMPLE : CAPTURE;
}

struct Sample {
  NumEffectState state;
  std::vector<Move> moves[KIND_COUNT];
};

// Positions at several plies of seeded random games from the initial position.
std::vector<Sample> samplePositions() {
  std::vector<Sample> samples;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    NumEffectState state;
    for (int ply = 1; ply <= 100; ++ply) {
      const std::vector<Move> moves = zuk::bench::legalMoves(state);
      if (moves.empty()) break;
      state.makeMove(moves[rng() % moves.size()]);
      if (ply % 20 != 0) continue;
      Sample sample{state, {}};
      for (Move m : zuk::bench::legalMoves(state)) sample.moves[kindOf(state, m)].push_back(m);
      samples.push_back(sample);
    }
  }
  return samples;
}

struct Counter {
  std::uint64_t calls = 0;
  void operator()(Position) { ++calls; }
};

template <zuk::Player P>
void makeUnmakeAll(NumEffectState& s, const std::vector<Move>& moves, Counter& counter) {
  for (Move m : moves) zuk::state::makeUnmakeMove<P>(s, m, counter);
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "make_unmake");
  std::vector<Sample> samples = samplePositions();
  const int rounds = 2000;
  std::printf("%zu positions from seeded random games, %d rounds\n", samples.size(), rounds);
  Counter counter;
  for (int kind = 0; kind < KIND_COUNT; ++kind) {
    std::uint64_t pairs = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round)
      for (Sample& sample : samples) {
        if (sample.state.turn() == zuk::BLACK)
          makeUnmakeAll<zuk::BLACK>(sample.state, sample.moves[kind], counter);
        else
          makeUnmakeAll<zuk::WHITE>(sample.state, sample.moves[kind], counter);
        pairs += sample.moves[kind].size();
      }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    std::printf("  %-12s %10llu pairs  %7.1f ns per make+undo\n", KIND_NAMES[kind],
                static_cast<unsigned long long>(pairs), pairs ? ns / pairs : 0.0);
  }

  // The one-way make on a copy, as the game history and principal-variation walks use it.
  std::uint64_t made = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < rounds / 10; ++round)
    for (const Sample& sample : samples)
      for (int kind = 0; kind < KIND_COUNT; ++kind)
        for (Move m : sample.moves[kind]) {
          NumEffectState copy = sample.state;
          copy.makeMove(m);
          made += copy.turn() != sample.state.turn();
        }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  std::printf("  %-12s %10llu moves  %7.1f ns per copy+makeMove\n", "one-way", static_cast<unsigned long long>(made),
              made ? ns / made : 0.0);
  return counter.calls == 0 ? 1 : 0;
}

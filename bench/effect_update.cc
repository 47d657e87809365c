// Cost of the attack bookkeeping: full rebuild, construction and copy of a position, and the
// incremental updates (one piece's effects out and back in, long lines cut and extended at a
// cell) on fixed seeded positions. Reports the median of several repetitions in ns per
// operation; the checksum keeps the work from being optimised away and changes only when the
// bookkeeping does.
#include "bench_arguments.h"
#include "state/effect_table.h"
#include "state/num_effect_state.h"
#include "state/simple_state.h"

#include "median_timing.h"
#include "support/position_builder.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

using namespace zuk;
using namespace zuk::state;
using zuk::bench::medianNanosecondsPerOp;
using zuk::bench::REPETITIONS;

namespace {

std::uint64_t checksum(const EffectTable& t) {
  std::uint64_t sum = 0;
  for (const EffectSet& e : t.effects) sum = sum * 31 + e.toU64();
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "effect_update");
  std::vector<SimpleState> positions;
  positions.push_back(SimpleState(HIRATE));
  // Forty pieces at seeded random squares, about one in six in a hand and a third of them
  // promoted: busier lines than a real game, which is what the line updates should be measured on.
  std::mt19937 rng(1);
  for (int i = 0; i < 31; ++i) positions.push_back(test::randomPosition(rng, {true, true, 16, 33}));
  std::vector<NumEffectState> states(positions.begin(), positions.end());
  std::uint64_t sink = 0;

  const long rebuildLoops = 2000;
  const double rebuild = medianNanosecondsPerOp(rebuildLoops * static_cast<long>(positions.size()), [&] {
    EffectTable t;
    t.clear();
    for (long i = 0; i < rebuildLoops; ++i)
      for (const SimpleState& s : positions) {
        t.init(s);
        sink += t.effects[Position(5, 5).index()].toU64();
      }
  });

  const double construct = medianNanosecondsPerOp(rebuildLoops * static_cast<long>(positions.size()), [&] {
    for (long i = 0; i < rebuildLoops; ++i)
      for (const SimpleState& s : positions) {
        const NumEffectState state(s);
        sink += state.effectSet(Position(5, 5)).toU64();
      }
  });

  const double copy = medianNanosecondsPerOp(rebuildLoops * static_cast<long>(states.size()), [&] {
    NumEffectState target = states[0];
    for (long i = 0; i < rebuildLoops; ++i)
      for (const NumEffectState& state : states) {
        target = state;
        sink += target.effectSet(Position(5, 5)).toU64();
      }
  });

  // Every piece on the board of every position: its effects out and back in.
  std::vector<EffectTable> tables;
  for (const NumEffectState& state : states) tables.push_back(state.effectTable());
  long pieceOps = 0;
  for (const SimpleState& s : positions)
    for (int n = 0; n < 40; ++n) pieceOps += s.pieceWord(n).isOnBoard();
  const long pairLoops = 2000;
  const double recordingPair = medianNanosecondsPerOp(pairLoops * pieceOps, [&] {
    for (long i = 0; i < pairLoops; ++i)
      for (std::size_t k = 0; k < positions.size(); ++k)
        for (int n = 0; n < 40; ++n) {
          const Piece p = positions[k].pieceWord(n);
          if (!p.isOnBoard()) continue;
          tables[k].removeEffect(positions[k], p.ptypeO(), p.square(), n);
          tables[k].addEffect(positions[k], p.ptypeO(), p.square(), n);
        }
  });
  const double quietPair = medianNanosecondsPerOp(pairLoops * pieceOps, [&] {
    for (long i = 0; i < pairLoops; ++i)
      for (std::size_t k = 0; k < positions.size(); ++k)
        for (int n = 0; n < 40; ++n) {
          const Piece p = positions[k].pieceWord(n);
          if (!p.isOnBoard()) continue;
          tables[k].undoEffect(positions[k], p.ptypeO(), p.square(), n);
          tables[k].restoreEffect(positions[k], p.ptypeO(), p.square(), n);
        }
  });

  // Every empty square of every position: the lines through it cut there and run on again.
  long cellOps = 0;
  for (const SimpleState& s : positions)
    for (int x = 1; x <= 9; ++x)
      for (int y = 1; y <= 9; ++y) cellOps += s.boardWord(Position(x, y)).isEmptyCell();
  const double cutExtend = medianNanosecondsPerOp(pairLoops * cellOps, [&] {
    for (long i = 0; i < pairLoops; ++i)
      for (std::size_t k = 0; k < positions.size(); ++k)
        for (int x = 1; x <= 9; ++x)
          for (int y = 1; y <= 9; ++y) {
            const Position cell(x, y);
            if (!positions[k].boardWord(cell).isEmptyCell()) continue;
            tables[k].cutLongEffects(positions[k], cell, 0);
            tables[k].extendLongEffects(positions[k], cell);
          }
  });
  for (std::size_t k = 0; k < tables.size(); ++k) sink += checksum(tables[k]) ^ checksum(states[k].effectTable());

  std::printf("effect_update: %zu positions (initial + 31 seeded), median of %d runs\n", positions.size(), REPETITIONS);
  std::printf("  full rebuild (EffectTable::init)            %8.1f ns\n", rebuild);
  std::printf("  NumEffectState construction                 %8.1f ns\n", construct);
  std::printf("  NumEffectState copy                         %8.1f ns\n", copy);
  std::printf("  removeEffect + addEffect (recording pair)   %8.1f ns per piece\n", recordingPair);
  std::printf("  undoEffect + restoreEffect (quiet pair)     %8.1f ns per piece\n", quietPair);
  std::printf("  cutLongEffects + extendLongEffects          %8.1f ns per empty cell\n", cutExtend);
  std::printf("  sizeof(NumEffectState) %zu bytes, checksum %llx\n", sizeof(NumEffectState),
              static_cast<unsigned long long>(sink & 0xffff));
  return 0;
}

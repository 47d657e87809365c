// The piece-pair term: the full value (40 diagonal and 780 pair reads) against the change after
// one move (one pass over the 40 pieces), per second, for the 16-bit and the material term, over
// every legal move of a fixed set of positions from seeded random games. The tables are read as
// start-up leaves them (zero): the cost of a read does not depend on the values.

#include "bench_arguments.h"
#include "eval/piece_pair_tables.h"
#include "eval/piece_pair_term.h"
#include "median_timing.h"
#include "move_generation/all_moves.h"
#include "positions_and_replies.h"

#include <cstdio>
#include <random>
#include <vector>

namespace {

using zuk::Move;
using zuk::state::NumEffectState;

using After = zuk::bench::PositionAfterMove;

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "piece_pair");
  const zuk::bench::PositionsAndReplies sample = zuk::bench::seededPositionsAndReplies();
  const auto& positions = sample.positions;
  const auto& afters = sample.afters;
  using Term = zuk::eval::PiecePairTerm<zuk::eval::PiecePairTable>;
  using Material = zuk::eval::PiecePairMaterialTerm;
  std::vector<Material> terms;
  for (const NumEffectState& s : positions) terms.emplace_back(s);
  const int rounds = 20;
  const long ops = static_cast<long>(afters.size()) * rounds;
  long sink = 0;
  const double fullNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) sink += Term::fullValue(a.state);
  });
  const double materialFullNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) sink += Material(a.state).value();
  });
  const double updateNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) {
        Material copy = terms[a.before];
        copy.update(a.state, a.move);
        sink += copy.value();
      }
  });
  const double withMoveNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) sink += Material::diffWithMove(positions[a.before], a.move);
  });
  std::printf("%zu positions, %zu moves\n", positions.size(), afters.size());
  std::printf("full value (820 reads)        %7.1f ns, %6.2f M/s\n", fullNs, 1e3 / fullNs);
  std::printf("material term construction    %7.1f ns, %6.2f M/s\n", materialFullNs, 1e3 / materialFullNs);
  std::printf("material update (copy+after)  %7.1f ns, %6.2f M/s\n", updateNs, 1e3 / updateNs);
  std::printf("material diffWithMove         %7.1f ns, %6.2f M/s\n", withMoveNs, 1e3 / withMoveNs);
  return sink == 42 ? 1 : 0;
}

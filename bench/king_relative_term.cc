// The king-relative term: the cost of an update after a move (copy then update, as the searches
// do) against a construction and against afterMove, over every legal move of a fixed set of
// positions from seeded random games. Also the resident memory of the process, which holds the
// two 8 MiB king-relative tables (only the rows of board kings are ever written).

#include "eval/king_relative_term.h"
#include "bench_arguments.h"
#include "median_timing.h"
#include "move_generation/all_moves.h"
#include "positions_and_replies.h"

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using zuk::Move;
using zuk::state::NumEffectState;

using After = zuk::bench::PositionAfterMove;

long residentKilobytes() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word)
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "king_relative_term");
  std::printf("resident memory at start: %ld kB\n", residentKilobytes());
  const zuk::bench::PositionsAndReplies sample = zuk::bench::seededPositionsAndReplies();
  const auto& positions = sample.positions;
  const auto& afters = sample.afters;
  std::vector<zuk::eval::KingRelativeTerm> terms;
  for (const NumEffectState& s : positions) terms.emplace_back(s);
  const int rounds = 50;
  const long ops = static_cast<long>(afters.size()) * rounds;
  long sink = 0;
  const double updateNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) {
        zuk::eval::KingRelativeTerm copy = terms[a.before];
        copy.update(a.state, a.move);
        sink += copy.total();
      }
  });
  const double afterMoveNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) sink += terms[a.before].afterMove(positions[a.before], a.move);
  });
  const double constructNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) sink += zuk::eval::KingRelativeTerm(a.state).total();
  });
  std::printf("%zu positions, %zu moves\n", positions.size(), afters.size());
  std::printf("KingRelativeTerm update     %7.1f ns (copy + update)\n", updateNs);
  std::printf("KingRelativeTerm afterMove  %7.1f ns\n", afterMoveNs);
  std::printf("KingRelativeTerm construct  %7.1f ns\n", constructNs);
  return sink == 42 ? 1 : 0;
}

// The classic evaluation: an update after a move (copy then update, as the searches do), the
// value computed from the updated members, an update followed by its value, and a construction
// from the position, per operation, over every legal move of a fixed set of positions from
// seeded random games. The pair table is read as start-up leaves it (zero): the cost of a read
// does not depend on the values.

#include "bench_arguments.h"
#include "eval/progress_eval.h"
#include "median_timing.h"
#include "positions_and_replies.h"

#include <cstdio>
#include <vector>

namespace {

using zuk::eval::ProgressEval;
using zuk::state::NumEffectState;

using After = zuk::bench::PositionAfterMove;

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "classic_eval");
  const zuk::bench::PositionsAndReplies sample = zuk::bench::seededPositionsAndReplies();
  const auto& positions = sample.positions;
  const auto& afters = sample.afters;
  std::vector<ProgressEval> evals;
  for (const NumEffectState& s : positions) evals.emplace_back(s);
  std::vector<ProgressEval> updated;
  for (const After& a : afters) {
    updated.push_back(evals[a.before]);
    updated.back().update(a.state, a.move);
  }
  const int rounds = 10;
  const long ops = static_cast<long>(afters.size()) * rounds;
  long sink = 0;
  const double updateNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) {
        ProgressEval copy = evals[a.before];
        copy.update(a.state, a.move);
        sink += copy.featureValue;
      }
  });
  const double valueNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (ProgressEval& e : updated) {
        e.invalidateCache();
        sink += e.value();
      }
  });
  const double updateAndValueNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) {
        ProgressEval copy = evals[a.before];
        copy.update(a.state, a.move);
        sink += copy.value();
      }
  });
  const double constructNs = zuk::bench::medianNanosecondsPerOp(ops, [&] {
    for (int r = 0; r < rounds; ++r)
      for (const After& a : afters) sink += ProgressEval(a.state).featureValue;
  });
  std::printf("%zu positions, %zu moves, sizeof(ProgressEval) %zu bytes\n", positions.size(), afters.size(),
              sizeof(ProgressEval));
  std::printf("ProgressEval update          %7.1f ns (copy + update), %6.2f M/s\n", updateNs, 1e3 / updateNs);
  std::printf("ProgressEval value           %7.1f ns, %6.2f M/s\n", valueNs, 1e3 / valueNs);
  std::printf("ProgressEval update + value  %7.1f ns, %6.2f M/s\n", updateAndValueNs, 1e3 / updateAndValueNs);
  std::printf("ProgressEval construct       %7.1f ns, %6.2f M/s\n", constructNs, 1e3 / constructNs);
  return sink == 42 ? 1 : 0;
}

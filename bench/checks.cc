// Speed of the check generator of the checkmate searches on fixed seeded positions with many
// pieces in hand (mate-search-like: drops make up most checks). Both players attack on every
// position. Reports the median of several repetitions: generator calls and checks per second,
// ns per call and the mean number of checks per call; the checksum keeps the work from being
// optimised away and changes only when the generated lists do.
#include "bench_arguments.h"
#include "move_generation/generate_checks.h"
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
using namespace zuk::move_generation;

namespace {

constexpr int POSITIONS = 64;

bool neitherKingAttacked(const NumEffectState& s) {
  return !s.hasEffectAt(WHITE, s.kingSquareOf(BLACK)) && !s.hasEffectAt(BLACK, s.kingSquareOf(WHITE));
}

// Every check of both players on every position, appended to one reused list.
template <class Consume>
void generateAll(const std::vector<NumEffectState>& states, MoveVector& moves, Consume&& consume) {
  for (const NumEffectState& s : states) {
    bool flag = false;
    moves.clear();
    generateChecks<BLACK>(s, s.kingSquareOf(WHITE), moves, flag);
    consume(moves);
    moves.clear();
    generateChecks<WHITE>(s, s.kingSquareOf(BLACK), moves, flag);
    consume(moves);
  }
}

void measure(const char* label, const std::vector<NumEffectState>& states) {
  MoveVector moves;
  long checksPerPass = 0;
  std::uint64_t checksum = 0;
  generateAll(states, moves, [&](const MoveVector& list) {
    checksPerPass += static_cast<long>(list.size());
    for (const Move m : list) checksum = checksum * 31 + static_cast<std::uint32_t>(m.intValue());
  });
  const long loops = 2000;
  const long calls = loops * 2 * static_cast<long>(states.size());
  std::uint64_t sink = 0;
  const double nsPerCall = medianNanosecondsPerOp(calls, [&] {
    for (long i = 0; i < loops; ++i) generateAll(states, moves, [&](const MoveVector& list) { sink += list.size(); });
  });
  const double checksPerCall = static_cast<double>(checksPerPass) / (2.0 * static_cast<double>(states.size()));
  std::printf(
      "%-22s %3zu positions  %5.1f checks/call  %6.1f ns/call  %6.2f M calls/s  %6.1f M checks/s  "
      "checksum %016llx\n",
      label, states.size(), checksPerCall, nsPerCall, 1e3 / nsPerCall, 1e3 * checksPerCall / nsPerCall,
      static_cast<unsigned long long>(checksum));
  // Keeps the timed lists alive.
  volatile std::uint64_t keep = sink;
  (void)keep;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "checks");
  for (const int handPercent : {30, 60, 85}) {
    std::vector<NumEffectState> states;
    std::mt19937 rng(static_cast<unsigned>(handPercent));
    while (static_cast<int>(states.size()) < POSITIONS) {
      NumEffectState s(test::randomPosition(rng, {true, true, handPercent, 20}));
      if (neitherKingAttacked(s)) states.push_back(s);
    }
    char label[64];
    std::snprintf(label, sizeof(label), "checks, %d%% in hand", handPercent);
    measure(label, states);
  }
  return 0;
}

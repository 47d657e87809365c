// The "go mate" handler's steps on whole questions, as the engine runs them.
//
//   go_mate [SECONDS [POSITION]]
//
// POSITION is the argument text of a USI "position" command ("startpos ..." or "sfen ...").
// With SECONDS alone, one position per line is read from standard input; with no argument at
// all the fixed suite runs (never reading standard input): the frozen mates of both colours and
// seeded small endgames with the attacker to move and neither king attacked, 3 seconds each.
// Per position one line on standard output: the answer, the steps, the nodes, the milliseconds
// and the length of the mating line; on standard error the totals, nodes per second, how many
// lines had to be read on past the table's line, and peak resident memory.
#include "usi/go_mate.h"

#include "checkmate/mate_fixtures.h"
#include "core/platform.h"
#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>

using namespace zuk;

namespace {

constexpr int SUITE_SEED = 28;
constexpr int SUITE_ENDGAMES = 200;
constexpr int SUITE_SECONDS = 3;

struct Totals {
  long positions = 0;
  long mates = 0;
  long nomates = 0;
  long timeouts = 0;
  long continued = 0;
  std::uint64_t nodes = 0;
  std::int64_t milliseconds = 0;
};

void solve(const state::SimpleState& position, int seconds, Totals& totals) {
  const state::NumEffectState state(position);
  front_end::DfpnMateStep search(state, nowMilliseconds);
  int steps = 0;
  std::uint64_t nodes = 0;
  std::size_t lineLength = 0;
  std::string answer;
  front_end::GoMateHooks hooks = front_end::engineMateHooks([&](std::uint32_t budget, std::int64_t deadline) {
    ++steps;
    front_end::MateStepResult result = search(budget, deadline);
    nodes += result.nodes;
    lineLength = result.line.size();
    return result;
  });
  hooks.writeLine = [&](const std::string& line) {
    if (line.rfind("checkmate", 0) == 0) answer = line;
  };
  const std::int64_t start = nowMilliseconds();
  front_end::runGoMate(seconds, hooks);
  const std::int64_t elapsed = nowMilliseconds() - start;
  ++totals.positions;
  totals.nodes += nodes;
  totals.milliseconds += elapsed;
  if (search.continuations() > 0) ++totals.continued;
  std::string word = "mate";
  if (answer == "checkmate nomate") {
    word = "nomate";
    ++totals.nomates;
  } else if (answer == "checkmate timeout") {
    word = "timeout";
    ++totals.timeouts;
  } else {
    ++totals.mates;
  }
  std::printf("%s steps %d nodes %llu ms %lld line %zu\n", word.c_str(), steps, static_cast<unsigned long long>(nodes),
              static_cast<long long>(elapsed), word == "mate" ? lineLength : 0);
}

bool solveText(const std::string& text, int seconds, Totals& totals) {
  state::SimpleState position;
  try {
    record::usi::parse(text, position);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "go_mate: cannot read position \"%s\": %s\n", text.c_str(), e.what());
    return false;
  }
  if (!position.kingSquareOf(alt(position.turn())).isOnBoard()) {
    std::fprintf(stderr, "go_mate: no king to mate in \"%s\"\n", text.c_str());
    return false;
  }
  solve(position, seconds, totals);
  return true;
}

void runSuite(Totals& totals) {
  for (const test::MateFixture& f : test::MATE_FIXTURES) {
    const state::SimpleState base = test::stateFromSfen(f.sfen);
    solve(base, SUITE_SECONDS, totals);
    solve(test::flipped(base), SUITE_SECONDS, totals);
  }
  std::mt19937 rng(SUITE_SEED);
  for (int found = 0; found < SUITE_ENDGAMES;) {
    const state::NumEffectState s(test::randomEndgame(rng));
    if (s.hasEffectAt(alt(s.turn()), s.kingSquareOf(s.turn()))) continue;
    solve(s, SUITE_SECONDS, totals);
    ++found;
  }
}

void report(const Totals& totals) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "positions %ld  mate %ld  nomate %ld  timeout %ld  lines read on %ld\n", totals.positions,
               totals.mates, totals.nomates, totals.timeouts, totals.continued);
  const double seconds = static_cast<double>(totals.milliseconds) / 1000.0;
  std::fprintf(stderr, "nodes %llu  seconds %.3f  nodes/s %.0f  peak resident %ld KiB\n",
               static_cast<unsigned long long>(totals.nodes), seconds,
               seconds > 0 ? static_cast<double>(totals.nodes) / seconds : 0.0, usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
  Totals totals;
  if (argc == 1) {
    runSuite(totals);
    report(totals);
    return 0;
  }
  char* end = nullptr;
  const long seconds = std::strtol(argv[1], &end, 10);
  if (end == argv[1] || *end != '\0' || seconds < 1 || seconds > 60) {
    std::fprintf(stderr, "usage: go_mate [SECONDS [POSITION]]   (SECONDS from 1 to 60)\n");
    return 2;
  }
  bool ok = true;
  if (argc > 2) {
    std::string position;
    for (int i = 2; i < argc; ++i) position += (position.empty() ? "" : " ") + std::string(argv[i]);
    ok = solveText(position, static_cast<int>(seconds), totals);
  } else {
    std::string line;
    while (std::getline(std::cin, line))
      if (!line.empty()) ok = solveText(line, static_cast<int>(seconds), totals) && ok;
  }
  report(totals);
  return ok ? 0 : 1;
}

// The "go mate" handler's steps on whole questions, as the engine runs them.
//
//   go_mate [SECONDS [POSITION]]
//
// POSITION is the argument text of a USI "position" command ("startpos ..." or "sfen ...").
// With SECONDS alone, one position per line is read from standard input; with no argument at
// all the fixed suite runs (never reading standard input): first the cost of a first question
// (the preparation "isready" does, then a mate in one asked twice); then the frozen mates of
// both colours and seeded small endgames with the attacker to move and neither king attacked,
// 3 seconds each; then the hard disproofs, 5 seconds each: positions without a mate whose
// proof numbers run away (a lone long-range piece chasing the king, seeded endgames where a
// first step of 800000 nodes decides nothing and no mate in five exists).
// Per position one line on standard output: the answer, the steps (and those that ended far
// short of their budget), the nodes, the milliseconds, the root's last proof and disproof
// numbers and the length of the mating line; on standard error the totals of each part,
// nodes per second, how many lines had to be read on past the table's line, and peak resident
// memory.
#include "usi/go_mate.h"

#include "bench_arguments.h"
#include "checkmate/mate_fixtures.h"
#include "core/platform.h"
#include "record/usi.h"
#include "state/num_effect_state.h"
#include "support/flip.h"
#include "support/mate_reference.h"
#include "support/sfen_fixture.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>

using namespace zuk;

namespace {

constexpr int SUITE_SEED = 28;
constexpr int SUITE_ENDGAMES = 200;
constexpr int SUITE_SECONDS = 3;
constexpr int DISPROOF_SEED = 41;
constexpr int DISPROOF_ENDGAMES = 8;
constexpr int DISPROOF_SECONDS = 5;
// Tried at most, to find the seeded hard disproofs.
constexpr int DISPROOF_CANDIDATES = 400;

// Positions without a mate that take the search long.
const char* const HARD_DISPROOFS[] = {
    "sfen 4k4/1P1l5/2bsl4/9/3B5/9/9/5K3/9 b R 1",
    "sfen 4k4/9/9/9/9/9/9/9/4K4 b RG 1",
    "sfen 4k4/9/9/9/9/9/9/9/4K4 b RB 1",
    "sfen 5pkg1/9/1B3+p3/9/9/9/9/9/9 b BGS3N2r2g3sn4l16p 1",
};

struct Totals {
  long positions = 0;
  long mates = 0;
  long nomates = 0;
  long timeouts = 0;
  long continued = 0;
  long steps = 0;
  long shortSteps = 0;
  std::uint64_t nodes = 0;
  std::int64_t milliseconds = 0;
};

// One searcher for every question, as the engine keeps one.
checkmate::Dfpn& searcher() {
  static checkmate::Dfpn dfpn;
  return dfpn;
}

void solve(const state::SimpleState& position, int seconds, Totals& totals) {
  const state::NumEffectState state(position);
  front_end::DfpnMateStep search(state, misc::nowMilliseconds, nullptr, &searcher());
  int steps = 0;
  int shortSteps = 0;
  std::uint64_t nodes = 0;
  std::size_t lineLength = 0;
  checkmate::ProofDisproof last;
  std::string answer;
  front_end::GoMateHooks hooks = front_end::engineMateHooks([&](std::uint32_t budget, std::int64_t deadline) {
    ++steps;
    front_end::MateStepResult result = search(budget, deadline);
    if (!result.answer.isSolved() && result.nodes < budget / 2) ++shortSteps;
    nodes += result.nodes;
    lineLength = result.line.size();
    last = result.answer;
    return result;
  });
  hooks.writeLine = [&](const std::string& line) {
    if (line.rfind("checkmate", 0) == 0) answer = line;
  };
  const std::int64_t start = misc::nowMilliseconds();
  front_end::runGoMate(std::int64_t{seconds} * 1000, hooks);
  const std::int64_t elapsed = misc::nowMilliseconds() - start;
  ++totals.positions;
  totals.nodes += nodes;
  totals.milliseconds += elapsed;
  totals.steps += steps;
  totals.shortSteps += shortSteps;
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
  std::printf("%s steps %d short %d nodes %llu ms %lld pn %u dn %u line %zu\n", word.c_str(), steps, shortSteps,
              static_cast<unsigned long long>(nodes), static_cast<long long>(elapsed), last.proof(), last.disproof(),
              word == "mate" ? lineLength : 0);
  std::fflush(stdout);
}

// Why the text is no question to ask ("" when it is one), with the position it gives.
std::string questionRefusal(const std::string& text, state::SimpleState& position) {
  try {
    record::usi::parse(text, position);
  } catch (const std::exception& e) {
    return "cannot read position \"" + misc::shownWords(text) + "\": " + misc::shownWords(e.what());
  }
  if (!position.kingSquareOf(alt(position.turn())).isOnBoard())
    return "no king to mate in \"" + misc::shownWords(text) + "\"";
  return "";
}

bool solveText(const std::string& text, int seconds, Totals& totals) {
  state::SimpleState position;
  if (const std::string refusal = questionRefusal(text, position); !refusal.empty()) {
    std::fprintf(stderr, "go_mate: %s\n", refusal.c_str());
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

// A seeded endgame is a hard disproof when a first step of 800000 nodes decides nothing and the
// reference finds no mate in five.
bool isHardDisproof(const state::SimpleState& position) {
  const state::NumEffectState s(position);
  if (s.hasEffectAt(alt(s.turn()), s.kingSquareOf(s.turn()))) return false;
  front_end::DfpnMateStep step(s, misc::nowMilliseconds, nullptr, &searcher());
  if (step(8 * front_end::MateBudgetUnit, misc::nowMilliseconds() + 3000).answer.isSolved()) return false;
  return !test::referenceMatesWithin(position, 5);
}

void runDisproofs(Totals& totals) {
  for (const char* text : HARD_DISPROOFS) {
    state::SimpleState position;
    record::usi::parse(text, position);
    std::printf("%s: ", text);
    solve(position, DISPROOF_SECONDS, totals);
  }
  std::mt19937 rng(DISPROOF_SEED);
  int found = 0;
  for (int tried = 0; tried < DISPROOF_CANDIDATES && found < DISPROOF_ENDGAMES; ++tried) {
    const state::SimpleState position = test::randomEndgame(rng);
    if (!isHardDisproof(position)) continue;
    std::printf("seeded %d: ", tried);
    solve(position, DISPROOF_SECONDS, totals);
    ++found;
  }
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// What "isready" prepares (the searcher built and asked a mate in one), and a mate in one asked
// twice after it.
void reportFirstCall() {
  auto start = std::chrono::steady_clock::now();
  front_end::prepareGoMate(searcher());
  const double prepare = millisecondsSince(start);
  const state::NumEffectState state(test::stateFromSfen("4k4/9/4P4/9/9/9/9/9/4K4 b G 1"));
  double calls[2];
  for (double& call : calls) {
    start = std::chrono::steady_clock::now();
    front_end::DfpnMateStep step(state, misc::nowMilliseconds, nullptr, &searcher());
    step(front_end::MateBudgetUnit, front_end::NoMateDeadline);
    call = millisecondsSince(start);
  }
  std::fprintf(stderr, "first call: preparation %.2f ms, first question %.2f ms, second %.2f ms\n", prepare, calls[0],
               calls[1]);
}

void report(const char* part, const Totals& totals) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "%s: positions %ld  mate %ld  nomate %ld  timeout %ld  lines read on %ld\n", part,
               totals.positions, totals.mates, totals.nomates, totals.timeouts, totals.continued);
  const double seconds = static_cast<double>(totals.milliseconds) / 1000.0;
  std::fprintf(
      stderr,
      "%s: steps %ld (short of their budget %ld)  nodes %llu  seconds %.3f  nodes/s %.0f  peak resident %ld KiB\n",
      part, totals.steps, totals.shortSteps, static_cast<unsigned long long>(totals.nodes), seconds,
      seconds > 0 ? static_cast<double>(totals.nodes) / seconds : 0.0, usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::Arguments arguments(argc, argv, "usage: go_mate [SECONDS [POSITION]]   (SECONDS 1..60)");
  Totals totals;
  if (arguments.none()) {
    reportFirstCall();
    runSuite(totals);
    report("suite", totals);
    Totals disproofs;
    runDisproofs(disproofs);
    report("hard disproofs", disproofs);
    return 0;
  }
  const int seconds = static_cast<int>(arguments.takeNumber("SECONDS", 1, 60));
  std::string position;
  while (!arguments.done()) position += (position.empty() ? "" : " ") + arguments.takeWord();
  // A position of the command line is read before anything runs: one that cannot be is refused.
  if (state::SimpleState question; !position.empty()) {
    if (const std::string refusal = questionRefusal(position, question); !refusal.empty()) arguments.refuse(refusal);
  }
  bool ok = true;
  if (!position.empty()) {
    ok = solveText(position, seconds, totals);
  } else {
    std::string line;
    while (std::getline(std::cin, line))
      if (!line.empty()) ok = solveText(line, seconds, totals) && ok;
  }
  report("positions", totals);
  return ok ? 0 : 1;
}

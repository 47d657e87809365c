// The proof-number checkmate search on whole questions: "can the side to move force mate?"
//
//   dfpn [--nodes N] [--no-simulation] [--suite | POSITION]
//
// POSITION is the argument text of a USI "position" command ("startpos ..." or "sfen ...");
// with options but no POSITION, one position per line is read from standard input; with no
// argument at all, or with --suite, the fixed suite runs: seeded small endgames with the
// attacker to move and neither king attacked. Per position one line on standard output: "mate <move> <nodes>",
// "nomate <nodes>" or "unknown <nodes>"; totals, nodes per second and peak resident memory on
// standard error. The default budget is 100000 nodes per position. --no-simulation turns off the
// proof simulations of the defence nodes, to measure the nodes they save.
#include "checkmate/dfpn.h"
#include "bench_arguments.h"
#include "record/usi.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

#include "support/mate_reference.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

using namespace zuk;

namespace {

constexpr int SUITE_SIZE = 300;

struct Totals {
  long positions = 0;
  long mates = 0;
  long nomates = 0;
  long unknown = 0;
  std::uint64_t nodes = 0;
  double seconds = 0;
};

void solve(checkmate::Dfpn& dfpn, const state::SimpleState& position, std::uint32_t limit, Totals& totals) {
  const state::NumEffectState state(position);
  checkmate::DfpnTable table(state.turn());
  dfpn.setTable(&table);
  Move best;
  const auto start = std::chrono::steady_clock::now();
  const checkmate::ProofDisproof answer = dfpn.hasCheckmateMove(
      state, hash::HashKey::fromState(state), checkmate::PathEncoding(state.turn()), limit, best, MOVE_INVALID);
  totals.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  dfpn.setTable(nullptr);
  const std::uint32_t nodes = dfpn.nodeCount();
  totals.nodes += nodes;
  ++totals.positions;
  if (answer.isProven()) {
    ++totals.mates;
    std::printf("mate %s %u\n", record::usi::moveToStr(best).c_str(), nodes);
  } else if (answer.isDisproven() && !answer.isLoop()) {
    ++totals.nomates;
    std::printf("nomate %u\n", nodes);
  } else {
    ++totals.unknown;
    std::printf("unknown %u\n", nodes);
  }
}

bool solveText(checkmate::Dfpn& dfpn, const std::string& text, std::uint32_t limit, Totals& totals) {
  state::SimpleState position;
  try {
    record::usi::parse(text, position);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dfpn: cannot read position \"%s\": %s\n", text.c_str(), e.what());
    return false;
  }
  solve(dfpn, position, limit, totals);
  return true;
}

void report(const Totals& totals) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::fprintf(stderr, "positions %ld  mate %ld  nomate %ld  unknown %ld\n", totals.positions, totals.mates,
               totals.nomates, totals.unknown);
  std::fprintf(stderr, "nodes %llu  seconds %.3f  nodes/s %.0f  peak resident %ld KiB\n",
               static_cast<unsigned long long>(totals.nodes), totals.seconds,
               totals.seconds > 0 ? static_cast<double>(totals.nodes) / totals.seconds : 0.0, usage.ru_maxrss);
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::Arguments arguments(argc, argv,
                                  "usage: dfpn [--nodes N] [--no-simulation] [--suite | POSITION]   (N 1..4294967295)");
  std::uint32_t limit = 100000;
  std::string position;
  bool suite = arguments.none();
  bool simulate = true;
  while (!arguments.done()) {
    if (arguments.take("--nodes")) {
      limit = static_cast<std::uint32_t>(arguments.takeNumber("--nodes N", 1, 0xffffffffLL));
    } else if (arguments.take("--suite")) {
      suite = true;
    } else if (arguments.take("--no-simulation")) {
      simulate = false;
    } else if (arguments.nextIsFlag()) {
      arguments.refuseNext();
    } else {
      position += (position.empty() ? "" : " ") + arguments.takeWord();
    }
  }
  if (suite && !position.empty()) arguments.refuse("--suite and a POSITION exclude each other");
  // A position of the command line is read before anything runs: one that cannot be is refused.
  if (!position.empty()) {
    state::SimpleState read;
    try {
      record::usi::parse(position, read);
    } catch (const std::exception& e) {
      arguments.refuse("cannot read position \"" + misc::shownWords(position) + "\": " + misc::shownWords(e.what()));
    }
  }
  checkmate::Dfpn dfpn;
  dfpn.setSimulateProofs(simulate);
  Totals totals;
  bool ok = true;
  if (!position.empty()) {
    ok = solveText(dfpn, position, limit, totals);
  } else if (!suite) {
    std::string line;
    while (std::getline(std::cin, line))
      if (!line.empty()) ok = solveText(dfpn, line, limit, totals) && ok;
  } else {
    std::mt19937 rng(8);
    while (totals.positions < SUITE_SIZE) {
      const state::NumEffectState s(test::randomEndgame(rng));
      if (s.hasEffectAt(alt(s.turn()), s.kingSquareOf(s.turn()))) continue;
      solve(dfpn, s, limit, totals);
    }
  }
  report(totals);
  return ok ? 0 : 1;
}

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
#include "record/usi.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

#include "support/mate_reference.h"

#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
  std::uint32_t limit = 100000;
  std::string position;
  bool suite = argc == 1;
  bool simulate = true;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (word == "--nodes" && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long value = std::strtoul(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0' || value > 0xffffffffu) {
        std::fprintf(stderr, "dfpn: --nodes wants a number, not \"%s\"\n", argv[i]);
        return 2;
      }
      limit = static_cast<std::uint32_t>(value);
    } else if (word == "--suite") {
      suite = true;
    } else if (word == "--no-simulation") {
      simulate = false;
    } else if (word.rfind("--", 0) == 0) {
      std::fprintf(stderr, "usage: dfpn [--nodes N] [--no-simulation] [--suite | POSITION]\n");
      return 2;
    } else {
      position += (position.empty() ? "" : " ") + word;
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

// Perft from the initial position over make-callback-undo alone: every candidate move that the
// validity check accepts is made in place, and the callback keeps it when the mover's king is
// safe (and a pawn drop does not mate). No move generator is involved, so the count checks the
// make, the undo and the attack bookkeeping at depths the test suite leaves out.
//
// Usage: perft_bruteforce [depth]   (default 4; the initial position gives 30, 900, 25470,
// 719731, 19861490 for depths 1-5)

#include "bench_arguments.h"
#include "legal_moves_by_make.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace {

using zuk::Move;
using zuk::Position;
using zuk::state::NumEffectState;

std::uint64_t perft(NumEffectState& s, int depth) {
  std::uint64_t leaves = 0;
  zuk::bench::forEachValidMove(s, [&](Move m) {
    zuk::state::makeUnmakeMove(s, m, [&](Position) {
      if (!zuk::bench::isLegalAfter(s, m)) return;
      leaves += depth == 1 ? 1 : perft(s, depth - 1);
    });
    return false;
  });
  return leaves;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::Arguments arguments(argc, argv, "usage: perft_bruteforce [DEPTH]   (DEPTH 1..6, 4 without)");
  const int depth = arguments.none() ? 4 : static_cast<int>(arguments.takeNumber("the depth", 1, 6));
  arguments.finish();
  const std::uint64_t expected[] = {0, 30, 900, 25470, 719731, 19861490, 0};
  NumEffectState state;
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t leaves = perft(state, depth);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("perft %d from the initial position: %llu leaves in %.2f s", depth,
              static_cast<unsigned long long>(leaves), seconds);
  if (expected[depth] != 0) std::printf(" (expected %llu)", static_cast<unsigned long long>(expected[depth]));
  std::printf("\n");
  return expected[depth] == 0 || leaves == expected[depth] ? 0 : 1;
}

// Nanoseconds per dominance test (isDominatedByEarlierPosition) for search paths of 2, 8, 20 and
// 40 plies: the path is the tail of a seeded random game, and the test is asked for every legal
// move at its end, as a searcher asks it before each move. Random games rarely repeat, so most
// calls walk the whole path, which is the cost that matters.

#include "bench_arguments.h"
#include "legal_moves_by_make.h"
#include "median_timing.h"
#include "search/position_difference.h"

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using zuk::Move;
using zuk::state::NumEffectState;

struct Node {
  NumEffectState state;
  zuk::game_playing::MoveStack path;
  std::vector<Move> moves;
};

// The position after `plies` random moves of the game of each seed, with those moves as path.
std::vector<Node> nodes(int plies) {
  std::vector<Node> out;
  for (unsigned seed = 1; seed <= 16; ++seed) {
    std::mt19937 rng(seed);
    Node node{NumEffectState(), {}, {}};
    bool ended = false;
    for (int ply = 0; ply < plies && !ended; ++ply) {
      const std::vector<Move> moves = zuk::bench::legalMoves(node.state);
      if (moves.empty()) {
        ended = true;
        break;
      }
      const Move m = moves[rng() % moves.size()];
      node.path.push(m);
      node.state.makeMove(m);
    }
    if (ended) continue;
    node.moves = zuk::bench::legalMoves(node.state);
    out.push_back(node);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "dominance");
  std::printf("%-8s %12s %12s %10s\n", "plies", "calls", "dominated", "ns/call");
  for (int plies : {2, 8, 20, 40}) {
    const std::vector<Node> sample = nodes(plies);
    long calls = 0;
    for (const Node& n : sample) calls += static_cast<long>(n.moves.size());
    long dominated = 0;
    const double ns = zuk::bench::medianNanosecondsPerOp(calls * 20, [&] {
      dominated = 0;
      for (int round = 0; round < 20; ++round)
        for (const Node& n : sample)
          for (Move m : n.moves)
            dominated += n.state.turn() == zuk::BLACK
                             ? zuk::search::isDominatedByEarlierPosition<zuk::BLACK>(n.state, n.path, plies, m, 0, 0)
                             : zuk::search::isDominatedByEarlierPosition<zuk::WHITE>(n.state, n.path, plies, m, 0, 0);
    });
    std::printf("%-8d %12ld %12ld %10.1f\n", plies, calls, dominated / 20, ns);
  }
  return 0;
}

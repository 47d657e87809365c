// The quiescence search on both evaluations, on a fixed corpus: every fourth position of twelve
// seeded random games (after a capture or a check there is something to settle), searched from
// the position with the side to move at depth limits 4 (the alpha-beta hand-off) and 8 on the
// full window, each with a fresh table. Reports per evaluation the nodes (node entries and
// take-back values), the time and the nodes per second, and the total of the values as a
// fingerprint of behaviour. The learned evaluation runs on the material data the build
// generates, the classic one on a pair file of zeros; both are written to a temporary
// directory first.
//
//   quiescence            the figures above

#include "eval/ml/generated_data.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "eval/progress_eval.h"
#include "search/quiescence_search.h"
#include "search/search_state2.h"
#include "search/simple_hash_table.h"
#include "seeded_random_games.h"
#include "support/temporary_directory.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using zuk::Move;
using zuk::Player;
using zuk::state::NumEffectState;

struct Sample {
  NumEffectState state;
  Move last;
};

std::vector<Sample> corpus() {
  std::vector<Sample> samples;
  zuk::bench::playSeededRandomGames(12, 120, [&](const NumEffectState& state, Move move, int ply) {
    if (ply % 4 == 0) samples.push_back(Sample{state, move});
  });
  return samples;
}

template <class Eval>
void run(const char* name, const std::vector<Sample>& samples) {
  long long nodes = 0;
  long long fingerprint = 0;
  const auto start = std::chrono::steady_clock::now();
  for (const Sample& sample : samples) {
    for (int depth : {4, 8}) {
      zuk::search::SearchState2Core state(sample.state, nullptr);
      zuk::search::SimpleHashTable table(100000);
      zuk::search::QuiescenceSearch<Eval> searcher(state, table);
      Eval eval(state.state);
      const Player p = state.state.turn();
      fingerprint += searcher.search(p, eval, sample.last, depth);
      nodes += searcher.nodeCount();
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-8s %4zu positions x 2 depths: %10lld nodes %8.3f s %10.0f nodes/s  values %lld\n", name,
              samples.size(), nodes, seconds, nodes / seconds, fingerprint);
}

}  // namespace

int main() {
  zuk::test::TemporaryDirectory home;
  zuk::eval::ml::generateLearnedData(home.path(), zuk::eval::ml::GeneratedDataOptions{});
  if (!zuk::eval::ProgressEval::setUp(home.file("data/sibling-attack.pair")) ||
      !zuk::eval::ml::OpenMidEndingEval::load(home.file("data/test-eval.txt")) ||
      !zuk::eval::ml::NewProgress::load(home.file("data/test-progress.txt"))) {
    std::fprintf(stderr, "quiescence: could not set up the evaluations\n");
    return 1;
  }
  const std::vector<Sample> samples = corpus();
  run<zuk::eval::ProgressEval>("classic", samples);
  run<zuk::eval::ml::OpenMidEndingEval>("learned", samples);
  return 0;
}

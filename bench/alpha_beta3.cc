// AlphaBeta3, the small searcher on the learned evaluation: the initial position and positions
// from seeded random games, each searched by iterative deepening to a fixed limit without a time
// limit. Per position the nodes entered over all iterations (node and leaf searches), the time,
// the rate and the size the best-move memory reached; then the totals, whose node count changes with any change of the
// search's behaviour. Last, how long a search takes to end after a stop request (read at the
// next evaluation): the median and the longest of a few stops one second into a search of the
// initial position.
//
// The learned weights are generated at random (fixed seed) into a temporary directory and
// loaded, so that every term of the evaluation costs what it costs in play; the rating model is
// the one of the generated rating data.

#include "search/alpha_beta3.h"
#include "bench_arguments.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "rating/standard_set_fixture.h"
#include "search/count_recorder.h"
#include "search/simple_hash_table.h"
#include "seeded_random_games.h"
#include "support/temporary_directory.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using zuk::search::AlphaBeta3;
using zuk::state::NumEffectState;

constexpr int MAX_LIMIT = 600;

bool loadRandomWeights() {
  const zuk::test::TemporaryDirectory home;
  zuk::eval::ml::GeneratedDataOptions options;
  options.mode = zuk::eval::ml::GeneratedDataMode::Random;
  options.seed = 2026;
  options.maxProgress = 1000;
  zuk::eval::ml::generateLearnedData(home.path(), options);
  return zuk::eval::ml::OpenMidEndingEval::load(home.path() + "/data/test-eval.txt") &&
         zuk::eval::ml::NewProgress::load(home.path() + "/data/test-progress.txt");
}

std::vector<NumEffectState> positions() {
  std::vector<NumEffectState> out{NumEffectState()};
  zuk::bench::playSeededRandomGames(6, 60, [&](const NumEffectState& state, zuk::Move, int ply) {
    if (ply == 30 || ply == 60) out.push_back(state);
  });
  return out;
}

// Seconds from a stop request to the end of the search, one second into it.
double stopLatency(const zuk::rating::FeatureSet& model) {
  zuk::search::SimpleHashTable table(1000000, 0, 0);
  zuk::search::CountRecorder recorder;
  AlphaBeta3 searcher(NumEffectState(), &table, &recorder, model);
  std::chrono::steady_clock::time_point requested;
  std::thread search([&] { searcher.iterativeDeepening(100000); });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  requested = std::chrono::steady_clock::now();
  searcher.common->requestStop();
  search.join();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - requested).count();
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "alpha_beta3");
  if (!loadRandomWeights()) {
    std::fprintf(stderr, "alpha_beta3: could not generate and load the weights\n");
    return 1;
  }
  const zuk::rating::FeatureSet& model = zuk::test::neutralStandardSet();
  std::printf("AlphaBeta3, iterative deepening to limit %d, no time limit\n", MAX_LIMIT);
  std::printf("%8s %10s %9s %12s %8s\n", "position", "nodes", "seconds", "nodes/sec", "memory");
  std::uint64_t totalNodes = 0;
  double totalSeconds = 0;
  std::size_t largestMemory = 0;
  const std::vector<NumEffectState> samples = positions();
  for (std::size_t i = 0; i < samples.size(); ++i) {
    zuk::search::SimpleHashTable table(1000000, 0, 0);
    zuk::search::CountRecorder recorder;
    AlphaBeta3 searcher(samples[i], &table, &recorder, model);
    const auto start = std::chrono::steady_clock::now();
    searcher.iterativeDeepening(MAX_LIMIT);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The recorder counts the last iteration only; the node statistics count every iteration.
    const std::uint64_t nodes = static_cast<std::uint64_t>(AlphaBeta3::shared().plyNodeTotal);
    const std::size_t memory = AlphaBeta3::shared().bestMoveMemory.size();
    std::printf("%8zu %10llu %9.3f %12.0f %8zu\n", i, static_cast<unsigned long long>(nodes), seconds, nodes / seconds,
                memory);
    totalNodes += nodes;
    totalSeconds += seconds;
    if (memory > largestMemory) largestMemory = memory;
  }
  std::printf("total %llu nodes in %.3f s, %.0f nodes/sec; best-move memory at most %zu entries of %zu bytes\n",
              static_cast<unsigned long long>(totalNodes), totalSeconds, totalNodes / totalSeconds, largestMemory,
              sizeof(AlphaBeta3::BestMoveMemory::value_type));
  std::printf("Bench: %llu\n", static_cast<unsigned long long>(totalNodes));
  std::vector<double> latencies;
  for (int i = 0; i < 5; ++i) latencies.push_back(stopLatency(model));
  std::sort(latencies.begin(), latencies.end());
  std::printf("stop latency: median %.3f s, longest %.3f s\n", latencies[latencies.size() / 2], latencies.back());
  return 0;
}

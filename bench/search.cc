// The search benchmark: the engine's search player on the benchmark's positions, each searched to
// a fixed depth without a time or node limit, so that the node counts depend only on the build and
// its data and every run repeats them.
//
//   search [DEPTH] [--positions N] [--alpha-beta3]
//
// The positions are the benchmark's own position and its problem files without the repeats (84
// in all, the first N with --positions), read from the build's data folder whatever the working
// directory; the learned data and the rating model come from the same folder. DEPTH counts 200
// of the searches' limit (the depth of their "info" lines): AlphaBeta2 deepens from 400 by 200 as
// the engine does, --alpha-beta3 runs the small searcher instead, from 0 by 100. Without a DEPTH
// a small fixed depth runs.
//
// Each position gets a fresh player, and with it a fresh table. Per position: each completed
// iteration's limit, the seconds since the search started (the table set-up included) and the
// three node counts (main search, quiescence, checkmate searches) so far, then the best move, the
// nodes, the seconds and the rate. Then the time to each depth summed over the positions, the
// totals, and last a line "signature: N", the total node count: any change of the search's
// behaviour changes it, so a commit that changes it says so.
#include "usi/benchmark.h"

#include "bench_arguments.h"
#include "core/library_config.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "game/game_state.h"
#include "game_playing/alpha_beta2_player.h"
#include "game_playing/alpha_beta3_player.h"
#include "rating/standard_feature_set.h"
#include "record/csa.h"
#include "record/csa_record.h"
#include "search/alpha_beta3.h"
#include "search/count_recorder.h"
#include "search/search_monitor.h"
#include "search/search_timer.h"
#include "state/num_effect_state.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace zuk;

namespace {

// The build folder: its data folder holds the learned data, the rating model and the problems.
constexpr char HOME[] = SEARCH_BENCH_HOME;
constexpr int DEFAULT_DEPTH = 3;
constexpr int MAX_DEPTH = 10;
constexpr int LIMIT_PER_DEPTH = 200;
constexpr int ALPHA_BETA2_INITIAL_LIMIT = 400;
// AlphaBeta3's own deepening step.
constexpr int ALPHA_BETA3_STEP = 100;
constexpr int FAILED = 1;
// The largest count --positions takes; a count beyond the set's size takes the whole set.
constexpr int MAX_POSITIONS = 999999;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The node counts at the end of an iteration.
struct Counts {
  std::uint64_t main = 0;
  std::uint64_t quiescence = 0;
  std::uint64_t checkmate = 0;

  std::uint64_t total() const { return main + quiescence + checkmate; }
  Counts& operator+=(const Counts& other) {
    main += other.main;
    quiescence += other.quiescence;
    checkmate += other.checkmate;
    return *this;
  }
};

Counts countsOf(const search::CountRecorder& recorder) {
  return {recorder.nodeCount, recorder.quiescenceNodeCount, recorder.checkmateNodeCount};
}

struct Iteration {
  int limit;
  double seconds;
  Counts counts;
};

// The iterations of one search as they complete, timed from the start of the search.
class IterationLog {
 public:
  void start() {
    start_ = Clock::now();
    iterations_.clear();
  }
  void completed(int limit, const Counts& counts) { iterations_.push_back({limit, secondsSince(start_), counts}); }
  const std::vector<Iteration>& iterations() const { return iterations_; }

 private:
  Clock::time_point start_;
  std::vector<Iteration> iterations_;
};

// AlphaBeta2 tells its monitors when an iteration starts (again, when a mate found on its line
// makes it search the iteration once more): a new depth completes the one before, and the end of
// the search the last one. The counter holds the whole search's nodes, the checkmate nodes brought
// up to date after each iteration.
class IterationMonitor : public search::SearchMonitor {
 public:
  IterationMonitor(IterationLog& log, const search::CountRecorder& recorder) : log_(log), recorder_(recorder) {}

  void startSearch() {
    log_.start();
    depth_.reset();
  }
  void newDepth(int depth) override {
    if (depth_ == depth) return;
    finishSearch();
    depth_ = depth;
  }
  void finishSearch() {
    if (depth_) log_.completed(*depth_ * LIMIT_PER_DEPTH, countsOf(recorder_));
    depth_.reset();
  }

 private:
  IterationLog& log_;
  const search::CountRecorder& recorder_;
  std::optional<int> depth_;
};

// The search player hands its searcher limits less the table set-up's time, which makes an
// unlimited search a very long limited one: the timer would then read the clock and the memory,
// and the node counts would depend on them. This player's searches run without a limit.
class UnlimitedAlphaBeta2Player : public game_playing::AlphaBeta2OpenMidEndingEvalPlayer {
 protected:
  Move runSearcher(search::SearchTimer& searcher, SearchRun& run, game_playing::MoveWithComment& result) override {
    run.limits = game_playing::TimeLimits();
    return game_playing::AlphaBeta2OpenMidEndingEvalPlayer::runSearcher(searcher, run, result);
  }
};

// AlphaBeta3 counts the nodes of each iteration anew and tells no monitor, so this player runs
// the searcher's iterations one by one as its own deepening does without a clock (limits 0, 100,
// ... up to the depth limit, one search of the root each), taking each iteration's counts.
class SteppedAlphaBeta3Player : public game_playing::AlphaBeta3OpenMidEndingEvalPlayer {
 public:
  explicit SteppedAlphaBeta3Player(IterationLog& log) : log_(log) {}

 protected:
  Move runSearcher(search::SearchTimer& searcher, SearchRun& run, game_playing::MoveWithComment&) override {
    auto& alphaBeta3 = static_cast<search::AlphaBeta3&>(searcher);
    alphaBeta3.common->startSearch();
    alphaBeta3.common->setTimeLimits(search::SearchTimerCommon::NOT_SET, search::SearchTimerCommon::NOT_SET);
    search::AlphaBeta3::shared().resetForSearch();
    Counts sum;
    Move best = MOVE_INVALID;
    for (int limit = 0; limit <= run.depthLimit; limit += ALPHA_BETA3_STEP) {
      best = alphaBeta3.searchRoot(limit);
      sum += countsOf(countRecorder());
      log_.completed(limit, sum);
    }
    return best;
  }

 private:
  IterationLog& log_;
};

struct Options {
  int depth = DEFAULT_DEPTH;
  std::size_t positions = 0;  // 0: all
  bool alphaBeta3 = false;
};

// The options of the command line, in any order.
Options parseOptions(zuk::bench::Arguments& arguments) {
  Options options;
  bool depthGiven = false;
  while (!arguments.done()) {
    if (arguments.take("--alpha-beta3")) {
      options.alphaBeta3 = true;
    } else if (arguments.take("--positions")) {
      options.positions = static_cast<std::size_t>(arguments.takeNumber("--positions N", 1, MAX_POSITIONS));
    } else if (!depthGiven && arguments.nextIsNumber()) {
      options.depth = static_cast<int>(arguments.takeNumber("the depth", 1, MAX_DEPTH));
      depthGiven = true;
    } else {
      arguments.refuseNext();
    }
  }
  return options;
}

struct Position {
  std::string name;
  state::NumEffectState state;
};

// The benchmark's own position, then its problem files in the order of its list, each once.
std::vector<Position> readPositions(std::size_t wanted) {
  std::vector<Position> positions{{"built-in", record::csa::CsaString(front_end::BENCHMARK_POSITION).initialState()}};
  std::vector<std::string> seen;
  const std::string relativeData = "../data/";
  for (const std::string& file : front_end::benchmarkProblemFiles()) {
    if (wanted != 0 && positions.size() >= wanted) break;
    if (std::find(seen.begin(), seen.end(), file) != seen.end()) continue;
    seen.push_back(file);
    const std::string name = file.substr(relativeData.size());
    std::string path = HOME;
    path.append("/data/").append(name);
    positions.push_back({name, record::csa::CsaFile(path).initialState()});
  }
  if (wanted != 0 && positions.size() > wanted) positions.resize(wanted);
  return positions;
}

// The data of the build's home; false after naming what failed.
bool loadData() {
  if (LibraryConfig::home() != HOME) {
    std::fprintf(stderr, "search: the library's home is %s, not %s\n", LibraryConfig::home().c_str(), HOME);
    return false;
  }
  if (!eval::ml::OpenMidEndingEval::setUp() || !eval::ml::NewProgress::setUp() ||
      !eval::ml::OpenMidEndingEval::initialized()) {
    std::fprintf(stderr, "search: the learned data in %s/data cannot be used (build the learned_data target)\n", HOME);
    return false;
  }
  rating::StandardFeatureSet::instance();
  return true;
}

struct PositionResult {
  Move best;
  double seconds;
  Counts counts;
  std::vector<Iteration> iterations;
  std::size_t bestMoveMemory = 0;
};

void configure(game_playing::SearchPlayer& player, int depth) {
  const int limit = depth * LIMIT_PER_DEPTH;
  player.setDepthLimit(limit, std::min(limit, ALPHA_BETA2_INITIAL_LIMIT), LIMIT_PER_DEPTH);
  player.setNodeLimit(static_cast<std::uint32_t>(-1));
  player.setTableLimit(static_cast<std::uint32_t>(-1), 200);
}

PositionResult searchPosition(const state::NumEffectState& position, const Options& options) {
  const game_playing::GameState game(position);
  IterationLog log;
  PositionResult result;
  if (options.alphaBeta3) {
    SteppedAlphaBeta3Player player(log);
    configure(player, options.depth);
    log.start();
    const auto start = Clock::now();
    result.best = player.search(game, game_playing::TimeLimits()).move;
    result.seconds = secondsSince(start);
    // The searcher counts each iteration anew; the log has the sums.
    result.counts = log.iterations().empty() ? Counts() : log.iterations().back().counts;
    result.bestMoveMemory = search::AlphaBeta3::shared().bestMoveMemory.size();
  } else {
    UnlimitedAlphaBeta2Player player;
    configure(player, options.depth);
    auto monitor = std::make_shared<IterationMonitor>(log, player.countRecorder());
    player.addMonitor(monitor);
    monitor->startSearch();
    const auto start = Clock::now();
    result.best = player.search(game, game_playing::TimeLimits()).move;
    result.seconds = secondsSince(start);
    monitor->finishSearch();
    result.counts = countsOf(player.countRecorder());
  }
  result.iterations = log.iterations();
  return result;
}

void printPosition(std::size_t index, std::size_t count, const std::string& name, const PositionResult& result,
                   bool alphaBeta3) {
  std::printf("[%zu/%zu] %s\n", index + 1, count, name.c_str());
  std::printf("  %6s %9s %12s %12s %12s\n", "limit", "seconds", "main", "quiescence", "checkmate");
  for (const Iteration& iteration : result.iterations)
    std::printf("  %6d %9.3f %12llu %12llu %12llu\n", iteration.limit, iteration.seconds,
                static_cast<unsigned long long>(iteration.counts.main),
                static_cast<unsigned long long>(iteration.counts.quiescence),
                static_cast<unsigned long long>(iteration.counts.checkmate));
  const std::uint64_t nodes = result.counts.total();
  std::printf("  best %s  nodes %llu  %.3f s  %.0f nodes/s", record::csa::moveToStr(result.best).c_str(),
              static_cast<unsigned long long>(nodes), result.seconds,
              result.seconds > 0 ? static_cast<double>(nodes) / result.seconds : 0.0);
  if (alphaBeta3) std::printf("  best-move memory %zu", result.bestMoveMemory);
  std::printf("\n");
}

int run(const Options& options) {
  if (!loadData()) return FAILED;
  const std::vector<Position> positions = readPositions(options.positions);
  const int limit = options.depth * LIMIT_PER_DEPTH;
  std::printf("search: %s to depth %d (limit %d), %zu positions, no time or node limit\n",
              options.alphaBeta3 ? "AlphaBeta3" : "AlphaBeta2", options.depth, limit, positions.size());
  Counts total;
  double seconds = 0;
  std::size_t largestMemory = 0;
  // Per limit: the seconds to reach it summed over the positions, and how many reached it.
  std::map<int, std::pair<double, std::size_t>> timeToLimit;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const PositionResult result = searchPosition(positions[i].state, options);
    printPosition(i, positions.size(), positions[i].name, result, options.alphaBeta3);
    std::fflush(stdout);
    total += result.counts;
    seconds += result.seconds;
    largestMemory = std::max(largestMemory, result.bestMoveMemory);
    for (const Iteration& iteration : result.iterations) {
      std::pair<double, std::size_t>& sum = timeToLimit[iteration.limit];
      sum.first += iteration.seconds;
      ++sum.second;
    }
  }
  std::printf("time to each iteration over the set (seconds from each search's start, summed):\n");
  for (const auto& [iterationLimit, sum] : timeToLimit) {
    std::printf("  limit %4d (depth %4.1f): %9.3f s", iterationLimit,
                static_cast<double>(iterationLimit) / LIMIT_PER_DEPTH, sum.first);
    if (sum.second != positions.size()) std::printf("  (%zu positions reached it)", sum.second);
    std::printf("\n");
  }
  std::printf("total: %llu nodes (main %llu, quiescence %llu, checkmate %llu) in %.3f s, %.0f nodes/s\n",
              static_cast<unsigned long long>(total.total()), static_cast<unsigned long long>(total.main),
              static_cast<unsigned long long>(total.quiescence), static_cast<unsigned long long>(total.checkmate),
              seconds, seconds > 0 ? static_cast<double>(total.total()) / seconds : 0.0);
  if (options.alphaBeta3) std::printf("best-move memory: at most %zu entries\n", largestMemory);
  std::printf("signature: %llu\n", static_cast<unsigned long long>(total.total()));
  return EXIT_SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::Arguments arguments(argc, argv,
                                  "usage: search [DEPTH] [--positions N] [--alpha-beta3]   (DEPTH 1.." +
                                      std::to_string(MAX_DEPTH) + ", N 1.." + std::to_string(MAX_POSITIONS) + ")");
  const Options options = parseOptions(arguments);
  // The build's data, whatever home the environment names.
  ::setenv("VELMORA_HOME", HOME, 1);
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "search: %s\n", error.what());
    return FAILED;
  }
}

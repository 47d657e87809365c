// The learned evaluation object as the searches use it: per legal move of a fixed set of
// positions, make the move, copy the parent's object, update the copy, read its score and undo;
// the same without the evaluation work, so that the evaluation's share shows; construction per
// position; the score with an empty cache; the copy alone; the object's size; the time to load
// the installed (material) data, which is the latency of "isready", and the resident memory
// after it. The weights are generated random (fixed seed) into a temporary directory and loaded,
// so that every table holds values.
//
//   learned_eval                       the figures above
//   learned_eval --differential GAMES  the long check that an updated object equals one built
//                                      afresh: GAMES seeded random games from the fixture
//                                      starts, handicap boards included, every move and now and
//                                      then a pass compared field by field and by score

#include "bench_arguments.h"
#include "core/platform.h"
#include "eval/ml/generated_data.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "median_timing.h"
#include "move_generation/all_moves.h"
#include "record/usi.h"
#include "state/apply_move.h"
#include "state/king_area_tables.h"

#include <boost/filesystem.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using zuk::Move;
using zuk::Position;
using zuk::eval::ml::OpenMidEndingEval;
using zuk::state::NumEffectState;

struct Sample {
  NumEffectState state;
  std::vector<Move> moves;
};

// Every fifth position of eight seeded random games, with all its legal moves.
std::vector<Sample> samplePositions() {
  std::vector<Sample> samples;
  for (unsigned seed = 1; seed <= 8; ++seed) {
    std::mt19937 rng(seed);
    NumEffectState state;
    for (int ply = 1; ply <= 100; ++ply) {
      zuk::move_generation::MoveVector legal;
      zuk::move_generation::generateAllLegalMoves(state, legal);
      if (legal.empty()) break;
      if (ply % 5 == 0) samples.push_back(Sample{state, std::vector<Move>(legal.begin(), legal.end())});
      state.makeMove(legal[rng() % legal.size()]);
    }
  }
  return samples;
}

// Generated data in a directory of its own, removed with the object.
class GeneratedHome {
 public:
  explicit GeneratedHome(const zuk::eval::ml::GeneratedDataOptions& options) {
    char pattern[] = "/tmp/learned-eval-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return;
    home_ = pattern;
    zuk::eval::ml::generateLearnedData(home_, options);
  }
  ~GeneratedHome() {
    boost::system::error_code ignored;
    if (!home_.empty()) boost::filesystem::remove_all(home_, ignored);
  }
  GeneratedHome(const GeneratedHome&) = delete;
  GeneratedHome& operator=(const GeneratedHome&) = delete;

  bool load() const {
    return !home_.empty() && OpenMidEndingEval::load(home_ + "/data/test-eval.txt") &&
           zuk::eval::ml::NewProgress::load(home_ + "/data/test-progress.txt");
  }

 private:
  std::string home_;
};

zuk::eval::ml::GeneratedDataOptions randomData() {
  zuk::eval::ml::GeneratedDataOptions options;
  options.mode = zuk::eval::ml::GeneratedDataMode::Random;
  options.seed = 2026;
  options.maxProgress = 1000;
  return options;
}

struct LoadFigures {
  double seconds = 0;
  std::size_t residentBytes = 0;
};

// Loads the installed data (the generator's default mode) three times over, the flags cleared in
// between, and takes the median; then the random data the other figures use.
bool loadWeights(LoadFigures& figures) {
  const GeneratedHome installed{zuk::eval::ml::GeneratedDataOptions{}};
  std::vector<double> seconds;
  for (int round = 0; round < 3; ++round) {
    OpenMidEndingEval::resetForTesting();
    zuk::eval::ml::NewProgress::resetForTesting();
    const auto start = std::chrono::steady_clock::now();
    if (!installed.load()) return false;
    seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  figures.seconds = seconds[1];
  figures.residentBytes = zuk::misc::residentMemoryBytes();
  OpenMidEndingEval::resetForTesting();
  zuk::eval::ml::NewProgress::resetForTesting();
  return GeneratedHome(randomData()).load();
}

// How many king-area summaries the update rebuilds after this move (0, 1 or 2): the same test
// as the update's, on the parent's summary and the position after the move. `touched` counts
// those whose area the move touched; the others are rebuilt for the attacked-set test alone.
int rebuiltSummaries(const OpenMidEndingEval& parent, const NumEffectState& state, Move move, long& touched) {
  zuk::SquareSet changed = state.changedEffects(zuk::BLACK) | state.changedEffects(zuk::WHITE);
  if (!move.isDrop()) changed.set(move.from());
  changed.set(move.to());
  int rebuilt = 0;
  for (zuk::Player king : {zuk::BLACK, zuk::WHITE}) {
    const int k = zuk::playerToIndex(king);
    const bool inArea = changed.intersects(zuk::Area5x5Table::area(state.kingSquareOf(king)));
    touched += inArea;
    rebuilt += inArea || (parent.king25_pieces[k] & state.effectedMask(zuk::alt(king))) != parent.king25_supported[k];
  }
  return rebuilt;
}

// The fixture starts of the evaluation's tests and the other handicap boards. The pieces a board
// leaves out wait in WHITE's hand.
const std::vector<std::string> DIFFERENTIAL_STARTS = {
    "startpos",
    "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/7R1/LNSGKGSNL w - 1",
    "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL w - 1",
    "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "3gkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
    "ln1g3nl/1r3kg2/p2pppsp1/2ps2p1p/1p7/2PP1P2P/PPS1P1P2/2G2S1R1/LN2KG1NL b BPb 1",
    "l6nl/1r2gkg2/3p1s1p1/p1pspp2p/1p5P1/P1PPSPP1P/1PS1P4/2G1G4/LN1K3RL w BNPbn 1",
    "ln1gk2nl/1r1s1+B3/p1ppp2pp/5pp2/1p7/2P3P2/PPBPPP1PP/2G4R1/LN2KGSNL w GS 1",
    "4k4/9/4P4/9/9/9/9/9/4K4 b GSNLRB 1",
    "3gkg3/9/9/4N4/9/9/9/9/4K4 b RBGSNLP 1",
};

NumEffectState startPosition(const std::string& start) {
  zuk::state::SimpleState state;
  zuk::record::usi::parse(start == "startpos" ? start : "sfen " + start, state);
  state.putRemainingPiecesInHand(zuk::WHITE);
  state.recomputeHandsAndPawnFiles();
  return NumEffectState(state);
}

std::string line(const std::string& start, const std::vector<Move>& played, Move last) {
  std::string text = start + " moves";
  for (const Move m : played) text += " " + zuk::record::usi::moveToStr(m);
  return text + " " + (last.isPass() ? std::string("pass") : zuk::record::usi::moveToStr(last));
}

// Updates a copy of `parent` after `move` and compares it with an object built afresh; an empty
// text when they agree, else the line played and the first difference.
std::string checkUpdate(NumEffectState& state, const OpenMidEndingEval& parent, Move move, OpenMidEndingEval& updated,
                        const std::string& start, const std::vector<Move>& played) {
  std::string failure;
  updated = parent;
  zuk::state::makeUnmakeMove(state, move, [&](Position) {
    updated.update(state, move);
    const OpenMidEndingEval fresh(state);
    std::string difference = zuk::eval::ml::firstDifference(updated, fresh, state);
    if (difference.empty() && updated.value() != fresh.value())
      difference = "score " + std::to_string(updated.value()) + " vs " + std::to_string(fresh.value());
    if (!difference.empty()) failure = line(start, played, move) + "\n  " + difference;
  });
  return failure;
}

int runDifferential(long games) {
  if (!GeneratedHome(randomData()).load()) {
    std::fprintf(stderr, "learned_eval: could not generate and load the weights\n");
    return 1;
  }
  constexpr int PLIES = 256;
  std::mt19937 random(46);
  long moves = 0, passes = 0;
  const auto begin = std::chrono::steady_clock::now();
  for (long game = 0; game < games; ++game) {
    const std::string& start = DIFFERENTIAL_STARTS[static_cast<std::size_t>(game) % DIFFERENTIAL_STARTS.size()];
    NumEffectState state = startPosition(start);
    OpenMidEndingEval current(state), next(state);
    std::vector<Move> played;
    for (int ply = 0; ply < PLIES; ++ply) {
      zuk::move_generation::MoveVector legal;
      zuk::move_generation::generateAllLegalMoves(state, legal);
      if (legal.empty()) break;
      std::string failure;
      if (random() % 16 == 0) {
        failure = checkUpdate(state, current, Move::makePass(state.turn()), next, start, played);
        ++passes;
      }
      const Move move = legal[random() % legal.size()];
      if (failure.empty()) failure = checkUpdate(state, current, move, next, start, played);
      if (!failure.empty()) {
        std::printf("mismatch in game %ld after %ld clean moves:\n%s\n", game + 1, moves, failure.c_str());
        return 1;
      }
      current = next;
      state.makeMove(move);
      played.push_back(move);
      ++moves;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("%ld games from %zu starts, %ld moves and %ld passes, every update equal to a fresh object (%.1f s)\n",
              games, DIFFERENTIAL_STARTS.size(), moves, passes, seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::Arguments arguments(argc, argv, "usage: learned_eval [--differential GAMES]   (GAMES 1..1000000000)");
  if (arguments.take("--differential")) {
    const long games = static_cast<long>(arguments.takeNumber("--differential GAMES", 1, 1000000000));
    arguments.finish();
    return runDifferential(games);
  }
  arguments.finish();
  LoadFigures load;
  if (!loadWeights(load)) {
    std::fprintf(stderr, "learned_eval: could not generate and load the weights\n");
    return 1;
  }
  std::vector<Sample> samples = samplePositions();
  std::vector<OpenMidEndingEval> evals;
  long moveCount = 0;
  for (const Sample& s : samples) {
    evals.emplace_back(s.state);
    moveCount += static_cast<long>(s.moves.size());
  }
  long sink = 0;
  const double withEvalNs = zuk::bench::medianNanosecondsPerOp(moveCount, [&] {
    for (std::size_t i = 0; i < samples.size(); ++i)
      for (const Move move : samples[i].moves)
        zuk::state::makeUnmakeMove(samples[i].state, move, [&](Position) {
          OpenMidEndingEval copy = evals[i];
          copy.update(samples[i].state, move);
          sink += copy.value();
        });
  });
  const double makeOnlyNs = zuk::bench::medianNanosecondsPerOp(moveCount, [&] {
    for (Sample& s : samples)
      for (const Move move : s.moves) zuk::state::makeUnmakeMove(s.state, move, [&](Position) { ++sink; });
  });
  const long rounds = 20;
  const double constructionNs = zuk::bench::medianNanosecondsPerOp(rounds * static_cast<long>(samples.size()), [&] {
    for (long r = 0; r < rounds; ++r)
      for (const Sample& s : samples) sink += OpenMidEndingEval(s.state).material_value;
  });
  const double valueNs = zuk::bench::medianNanosecondsPerOp(rounds * static_cast<long>(evals.size()), [&] {
    for (long r = 0; r < rounds; ++r)
      for (OpenMidEndingEval& e : evals) {
        e.cached_value = OpenMidEndingEval::INVALID_CACHE;
        sink += e.value();
      }
  });
  std::vector<OpenMidEndingEval> copies(evals.size(), evals.front());
  const double copyNs = zuk::bench::medianNanosecondsPerOp(rounds * static_cast<long>(evals.size()), [&] {
    for (long r = 0; r < rounds; ++r)
      for (std::size_t i = 0; i < evals.size(); ++i) {
        copies[i] = evals[(i + static_cast<std::size_t>(r)) % evals.size()];
        sink += copies[i].material_value;
      }
  });
  long rebuilt = 0, touched = 0;
  for (std::size_t i = 0; i < samples.size(); ++i)
    for (const Move move : samples[i].moves)
      zuk::state::makeUnmakeMove(samples[i].state, move, [&](Position) {
        rebuilt += rebuiltSummaries(evals[i], samples[i].state, move, touched);
      });
  std::printf("%zu positions, %ld moves\n", samples.size(), moveCount);
  std::printf("king-area summaries rebuilt per update %.3f (of 2), %.3f with the area touched\n",
              static_cast<double>(rebuilt) / moveCount, static_cast<double>(touched) / moveCount);
  std::printf("sizeof %zu bytes, alignof %zu\n", sizeof(OpenMidEndingEval), alignof(OpenMidEndingEval));
  std::printf("make+copy+update+value+undo %8.1f ns, %7.2f M/s\n", withEvalNs, 1e3 / withEvalNs);
  std::printf("make+undo alone             %8.1f ns, %7.2f M/s\n", makeOnlyNs, 1e3 / makeOnlyNs);
  std::printf("evaluation share per move   %8.1f ns\n", withEvalNs - makeOnlyNs);
  std::printf("construction                %8.1f ns, %7.2f k/s\n", constructionNs, 1e6 / constructionNs);
  std::printf("value with an empty cache   %8.1f ns, %7.2f M/s\n", valueNs, 1e3 / valueNs);
  std::printf("copy                        %8.1f ns\n", copyNs);
  std::printf("load of the installed data  %8.3f s (the latency of isready)\n", load.seconds);
  std::printf("resident after the load     %8.1f MB\n", static_cast<double>(load.residentBytes) / (1 << 20));
  return sink == 42 ? 1 : 0;
}

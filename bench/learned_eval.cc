// The learned evaluation object as the searches use it: per legal move of a fixed set of
// positions, make the move, copy the parent's object, update the copy, read its score and undo;
// the same without the evaluation work, so that the evaluation's share shows; construction per
// position; the score with an empty cache; the object's size. The weights are generated random
// (fixed seed) into a temporary directory and loaded, so that every table holds values.

#include "eval/ml/generated_data.h"
#include "eval/ml/new_progress.h"
#include "eval/ml/open_mid_ending_eval.h"
#include "median_timing.h"
#include "move_generation/all_moves.h"
#include "state/apply_move.h"
#include "state/king_area_tables.h"

#include <boost/filesystem.hpp>

#include <cstdio>
#include <cstdlib>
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

bool loadRandomWeights() {
  char pattern[] = "/tmp/learned-eval-bench-XXXXXX";
  if (!::mkdtemp(pattern)) return false;
  const std::string home = pattern;
  zuk::eval::ml::GeneratedDataOptions options;
  options.mode = zuk::eval::ml::GeneratedDataMode::Random;
  options.seed = 2026;
  options.maxProgress = 1000;
  zuk::eval::ml::generateLearnedData(home, options);
  const bool loaded = OpenMidEndingEval::load(home + "/data/test-eval.txt") &&
                      zuk::eval::ml::NewProgress::load(home + "/data/test-progress.txt");
  boost::system::error_code ignored;
  boost::filesystem::remove_all(home, ignored);
  return loaded;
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

}  // namespace

int main() {
  if (!loadRandomWeights()) {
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
  return sink == 42 ? 1 : 0;
}

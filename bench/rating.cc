// Speed of the engine's rating model over fixed seeded middle-game positions (every legal move
// of each): moves rated per second with the exact rating, the time each group takes to select
// its feature, the mate-threat group's filter and full test apart, and generateRating and
// generateLogProb per position. The model is built from our generated data (every rating 0, so
// nothing is pruned); the build-and-load time and the memory it takes come first.
#include "bench_arguments.h"
#include "core/library_config.h"
#include "move_generation/all_moves.h"
#include "rating/move_rating_context.h"
#include "rating/rating_data_writer.h"
#include "rating/standard_feature_set.h"
#include "rating/standard_set_fixture.h"
#include "rating/threatmate_features.h"
#include "state/num_effect_state.h"
#include "support/temporary_directory.h"

#include "median_timing.h"
#include "positions_and_replies.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace zuk;
using zuk::bench::medianNanosecondsPerOp;

namespace {

// All that the rating calls need, computed once before any timing: the position, its rating
// context, whether the side to move is in check, and its legal moves.
struct RatedPosition {
  state::NumEffectState state;
  rating::MoveRatingContext context;
  bool inCheck = false;
  move_generation::MoveVector moves;
};

std::vector<RatedPosition> ratedPositions() {
  std::vector<RatedPosition> out;
  for (const state::NumEffectState& s : bench::seededPositionsAndReplies().positions) {
    // The context is left empty here and made on the next line from the state copy stored in the
    // vector, not from the loop variable.
    out.push_back(RatedPosition{s, {}, rating::FeatureSet::isInCheck(s), {}});
    out.back().context.make(out.back().state);
    move_generation::generateAllLegalMoves(out.back().state, out.back().moves);
  }
  return out;
}

// The total number of legal moves over all positions, used as the operation count so that timings
// come out per move.
long moveCount(const std::vector<RatedPosition>& positions) {
  long moves = 0;
  for (const RatedPosition& p : positions) moves += static_cast<long>(p.moves.size());
  return moves;
}

// Writes neutral rating data under a temporary home and has LibraryHomeScope name that home while
// the feature set is constructed. Only the construction is timed, and the memory figure is the
// growth in resident memory across it. The temporary home is removed when the function returns,
// after the set has been built.
std::unique_ptr<rating::StandardFeatureSet> buildModel() {
  const test::TemporaryDirectory home;
  rating::writeNeutralRatingData(home.path() + "/data/rating");
  const test::LibraryHomeScope scope(home.path());
  const std::size_t before = residentMemoryUse();
  const auto start = std::chrono::steady_clock::now();
  auto set = std::make_unique<rating::StandardFeatureSet>(false);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::size_t after = residentMemoryUse();
  // Dividing bytes by 1024 × 1024 gives MiB.
  std::printf("build and load: %.3f s, resident memory +%.1f MiB (%d groups, %d features)\n", seconds,
              static_cast<double>(after - before) / (1024.0 * 1024.0), set->groupCount(), set->featureCount());
  return set;
}

template <class Rate>
void measurePerMove(const char* label, std::vector<RatedPosition>& positions, Rate&& rate) {
  const long moves = moveCount(positions);
  long sink = 0;
  const double ns = medianNanosecondsPerOp(moves, [&] {
    for (RatedPosition& p : positions)
      for (const Move m : p.moves) sink += rate(p, m);
  });
  std::printf("%-32s %8.1f ns/move  %8.3f M moves/s\n", label, ns, 1e3 / ns);
  // Copying the summed results into a volatile object keeps the rating calls from being optimized
  // away.
  volatile long keep = sink;
  (void)keep;
}

template <class Generate>
void measurePerPosition(const char* label, std::vector<RatedPosition>& positions, Generate&& generate) {
  long sink = 0;
  const double ns = medianNanosecondsPerOp(static_cast<long>(positions.size()), [&] {
    for (RatedPosition& p : positions) sink += generate(p);
  });
  std::printf("%-32s %8.1f us/position\n", label, ns / 1e3);
  volatile long keep = sink;
  (void)keep;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "rating");
  const std::unique_ptr<rating::StandardFeatureSet> model = buildModel();
  const rating::StandardFeatureSet& set = *model;
  std::vector<RatedPosition> positions = ratedPositions();
  std::printf("%zu positions, %ld moves\n", positions.size(), moveCount(positions));

  // The exact rating, then the same moves rated with a limit of 400, so the two lines can be
  // compared.
  measurePerMove("rate (exact)", positions,
                 [&](RatedPosition& p, Move m) { return set.rate(p.state, p.inCheck, p.context, m).rating(); });
  measurePerMove("rateWithLimit 400", positions, [&](RatedPosition& p, Move m) {
    return set.rateWithLimit(p.state, p.inCheck, p.context, 400, m).rating();
  });

  std::printf("per group:\n");
  // Each group's findMatch is timed alone over every move; the label holds the group's index and
  // name, and snprintf cuts it to 63 characters.
  for (int g = 0; g < set.groupCount(); ++g) {
    char label[64];
    std::snprintf(label, sizeof label, "  %2d %s", g, set.group(g).name().c_str());
    const rating::Group& group = set.group(g);
    measurePerMove(label, positions, [&](RatedPosition& p, Move m) { return group.findMatch(p.state, m, p.context); });
  }
  // Constructed once, outside the timed loops.
  const rating::Threatmate threatmate;
  measurePerMove("threatmatePreTest", positions,
                 [](RatedPosition& p, Move m) { return static_cast<int>(rating::threatmatePreTest(p.state, m)); });
  measurePerMove("Threatmate::match", positions,
                 [&](RatedPosition& p, Move m) { return static_cast<int>(threatmate.match(p.state, m, p.context)); });

  // Both generators are timed at limits 400 and 800, and the label buffer is rewritten before each
  // measurement.
  for (const int limit : {400, 800}) {
    char label[64];
    std::snprintf(label, sizeof label, "generateRating %d", limit);
    measurePerPosition(label, positions, [&](RatedPosition& p) {
      rating::RatedMoveVector out;
      set.generateRating(p.state, p.context, limit, out, false);
      return static_cast<long>(out.size());
    });
    std::snprintf(label, sizeof label, "generateLogProb %d", limit);
    measurePerPosition(label, positions, [&](RatedPosition& p) {
      rating::LogProbVector out;
      set.generateLogProb(p.state, p.context, limit, out, false);
      return static_cast<long>(out.size());
    });
  }
}

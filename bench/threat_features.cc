// Speed of the two rating features that make moves: the mate-threat test and the
// checkmate-if-capture test, each with the static filter in front of it, over every legal move
// of fixed seeded positions (middle games from random play, and small endgames around a king,
// where the filters let more through). Reports the median of several repetitions in ns per
// rated move, the share of moves that pass each filter and the number of moves each test
// accepts (a checksum of the answers: it changes only when an answer does).
#include "bench_arguments.h"
#include "move_generation/all_moves.h"
#include "rating/checkmate_if_capture.h"
#include "rating/move_rating_context.h"
#include "rating/threatmate_features.h"
#include "state/num_effect_state.h"

#include "median_timing.h"
#include "positions_and_replies.h"
#include "support/mate_reference.h"

#include <cstdio>
#include <random>
#include <vector>

using namespace zuk;
using zuk::bench::medianNanosecondsPerOp;

namespace {

struct RatedPosition {
  state::NumEffectState state;
  move_generation::MoveVector moves;
};

std::vector<RatedPosition> withLegalMoves(const std::vector<state::NumEffectState>& states) {
  std::vector<RatedPosition> out;
  for (const state::NumEffectState& s : states) {
    out.push_back(RatedPosition{s, {}});
    move_generation::generateAllLegalMoves(out.back().state, out.back().moves);
  }
  return out;
}

template <class Test>
void measure(const char* label, std::vector<RatedPosition>& positions, Test&& test) {
  long moves = 0, accepted = 0;
  for (RatedPosition& p : positions)
    for (const Move m : p.moves) {
      ++moves;
      accepted += test(p.state, m);
    }
  long sink = 0;
  const double ns = medianNanosecondsPerOp(moves, [&] {
    for (RatedPosition& p : positions)
      for (const Move m : p.moves) sink += test(p.state, m);
  });
  std::printf("%-40s %6ld moves  %8.1f ns/move  %6.2f M moves/s  accepted %6ld (%5.2f%%)\n", label, moves, ns, 1e3 / ns,
              accepted, 100.0 * static_cast<double>(accepted) / static_cast<double>(moves));
  volatile long keep = sink;
  (void)keep;
}

void measureAll(const char* set, std::vector<RatedPosition>& positions) {
  const rating::Threatmate threatmate;
  const rating::CheckmateIfCapture checkmateIfCapture;
  const rating::MoveRatingContext context;
  char label[96];
  std::snprintf(label, sizeof label, "%s: threatmate filter", set);
  measure(label, positions, [](state::NumEffectState& s, Move m) { return rating::threatmatePreTest(s, m); });
  std::snprintf(label, sizeof label, "%s: threatmate", set);
  measure(label, positions, [&](state::NumEffectState& s, Move m) { return threatmate.match(s, m, context); });
  std::snprintf(label, sizeof label, "%s: checkmate-if-capture filter", set);
  measure(label, positions, [](state::NumEffectState& s, Move m) { return rating::checkmateIfCapturePreTest(s, m); });
  std::snprintf(label, sizeof label, "%s: checkmate-if-capture", set);
  measure(label, positions, [&](state::NumEffectState& s, Move m) { return checkmateIfCapture.match(s, m, context); });
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "threat_features");
  std::vector<RatedPosition> games = withLegalMoves(bench::seededPositionsAndReplies().positions);
  measureAll("middle games", games);
  std::mt19937 rng(2026);
  std::vector<state::NumEffectState> endgames;
  for (int i = 0; i < 400; ++i) endgames.emplace_back(test::randomEndgame(rng));
  std::vector<RatedPosition> ends = withLegalMoves(endgames);
  measureAll("endgames", ends);
  return 0;
}

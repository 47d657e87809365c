// The two-sided checkmate service as the searches use it: many "does the side to move mate?"
// questions with one node budget, on one service whose tables and proof oracles fill as it goes.
//
//   dual_dfpn
//
// The fixed set: seeded small endgames with the attacker to move and neither king attacked, each
// asked as it is and then with a pawn of the attacker added at two places far from the defending
// king (the same surroundings, as positions of one search tree share them). For each budget
// (0, 20, 79, 200, 1000) a fresh service answers the whole set; one line per budget on standard
// output: microseconds per question (median of several runs), mates found, and the share of
// questions (and of the mates) answered by replaying a stored proof: the oracle hit rate.
#include "checkmate/dual_dfpn.h"
#include "bench_arguments.h"
#include "state/hash_key.h"
#include "state/num_effect_state.h"

#include "support/brute_force_moves.h"
#include "support/mate_reference.h"
#include "support/position_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <vector>

using namespace zuk;

namespace {

constexpr int BASE_POSITIONS = 300;
constexpr int VARIANTS = 2;
constexpr int REPETITIONS = 5;
constexpr int LIMITS[] = {0, 20, 79, 200, 1000};

struct Question {
  explicit Question(const state::SimpleState& s) : state(s), key(hash::HashKey::fromState(s)) {}
  state::NumEffectState state;
  hash::HashKey key;
};

struct Run {
  double seconds = 0;
  long mates = 0;
  long oracleHits = 0;
  std::uint32_t nodes = 0;
};

Run askAll(const std::vector<Question>& questions, int limit) {
  checkmate::DualDfpn service;
  Run run;
  for (const Question& q : questions) {
    const std::uint32_t mainBefore = service.mainNodeCount();
    const std::uint32_t oracleBefore = service.shared().oracle_node_count;
    Move best;
    const auto start = std::chrono::steady_clock::now();
    const bool mate =
        service.isWinningState(limit, q.state, q.key, checkmate::PathEncoding(q.state.turn()), best, MOVE_INVALID);
    run.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!mate) continue;
    ++run.mates;
    if (service.mainNodeCount() == mainBefore && service.shared().oracle_node_count > oracleBefore) ++run.oracleHits;
  }
  run.nodes = service.totalNodeCount();
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "dual_dfpn");
  std::mt19937 rng(27);
  std::vector<Question> questions;
  int bases = 0;
  while (bases < BASE_POSITIONS) {
    const state::SimpleState s = test::randomEndgame(rng);
    if (test::isKingAttacked(s, s.turn())) continue;
    ++bases;
    questions.emplace_back(s);
    for (const state::SimpleState& variant : test::farPawnVariants(s, VARIANTS)) questions.emplace_back(variant);
  }
  std::printf("questions %zu (%d endgames and their variants)\n", questions.size(), bases);
  std::printf("%6s %12s %8s %12s %14s %12s %12s\n", "limit", "us/question", "mates", "oracle hits", "of questions",
              "of mates", "nodes");
  for (const int limit : LIMITS) {
    std::vector<Run> runs;
    for (int r = 0; r < REPETITIONS; ++r) runs.push_back(askAll(questions, limit));
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    const Run& median = runs[runs.size() / 2];
    const double micros = median.seconds * 1e6 / static_cast<double>(questions.size());
    const double ofQuestions = 100.0 * static_cast<double>(median.oracleHits) / static_cast<double>(questions.size());
    const double ofMates =
        median.mates == 0 ? 0.0 : 100.0 * static_cast<double>(median.oracleHits) / static_cast<double>(median.mates);
    std::printf("%6d %12.2f %8ld %12ld %13.1f%% %11.1f%% %12u\n", limit, micros, median.mates, median.oracleHits,
                ofQuestions, ofMates, median.nodes);
  }
  return 0;
}

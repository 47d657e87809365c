// Staged move generator: per node, the set-up plus a full drain (the tactical phases, then the
// late ones) as the node searcher pulls them, and the root list (generateAll), over positions
// from seeded random games.
//
// Two rating models: a stand-in of one group whose rating is a hash of the move, so that the
// figures measure the generator's own work (phases, marker, move generation, the cost tables),
// and the engine's own model built from the generated data, which adds the rating features.

#include "search/move_generator.h"
#include "bench_arguments.h"
#include "median_timing.h"
#include "move_generation/all_moves.h"
#include "rating/scripted_features.h"
#include "rating/standard_set_fixture.h"
#include "search/search_state2.h"
#include "search/simple_hash_record.h"
#include "seeded_random_games.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace {

using zuk::BLACK;
using zuk::Move;
using zuk::WHITE;
using zuk::rating::LogProbVector;
using zuk::rating::MoveLogProb;
using zuk::search::MoveGenerator;
using zuk::search::SearchState2Core;
using zuk::search::SimpleHashRecord;
using zuk::state::NumEffectState;

// A rating model of one scripted group of 20 features: each move falls in the feature picked by a
// multiplicative hash of its integer value, and feature f gets the weight for rating -400 + 100·f,
// so ratings run from -400 (f = 0) to 1500 (f = 19) and spread over the moves.
class HashedModel : public zuk::rating::test::TestFeatureSet {
 public:
  static constexpr int FEATURES = 20;
  HashedModel() {
    const auto script = [](const NumEffectState&, Move move) {
      // The product wraps modulo 2^32 as unsigned arithmetic; the upper 16 bits are then reduced
      // modulo FEATURES.
      const std::uint32_t h = static_cast<std::uint32_t>(move.intValue()) * 2654435761u;
      return static_cast<int>((h >> 16) % FEATURES);
    };
    add(std::make_unique<zuk::rating::test::ScriptedGroup>("Hashed", FEATURES, script, true));
    addFinished();
    for (int f = 0; f < FEATURES; ++f) setWeight(f, zuk::rating::test::weightForRating(-400 + 100 * f));
  }
};

// One timed node: the search state, held by pointer, and the hash record whose qrecord the
// generator is given in setUp.
struct Sample {
  std::unique_ptr<SearchState2Core> search;
  SimpleHashRecord record;
};

// Nodes at plies 30, 35, …, 90 of 16 seeded games of at most 90 plies, so at most 13 per game and
// 208 in all, each with the game's moves so far as its history.
std::vector<Sample> middleGameNodes() {
  std::vector<Sample> samples;
  zuk::game_playing::MoveStack path;
  zuk::bench::playSeededRandomGames(16, 90, [&](const NumEffectState& state, Move move, int ply) {
    // Ply 1 starts a game, so the path is emptied there; otherwise a node's history would carry
    // the previous game's moves.
    if (ply == 1) path = zuk::game_playing::MoveStack();  // a new game
    path.push(move);
    if (ply >= 30 && ply % 5 == 0) {
      Sample sample{std::make_unique<SearchState2Core>(state, nullptr), SimpleHashRecord()};
      sample.search->setHistory(path);
      // The check flag comes from the position itself, as the generator reads it from the record.
      sample.record.qrecord.in_check = zuk::rating::FeatureSet::isInCheck(state) ? 1 : 0;
      samples.push_back(std::move(sample));
    }
  });
  return samples;
}

// Pinned pieces of both sides and a fixed progress of 6 go into the rating inputs; only the limit
// varies between calls.
void setUp(MoveGenerator& generator, const Sample& sample, int limit) {
  const NumEffectState& state = sample.search->state;
  zuk::search::RatingInputs inputs;
  inputs.myPinned = state.pinnedPieces(state.turn());
  inputs.opPinned = state.pinnedPieces(alt(state.turn()));
  inputs.progress = 6;
  generator.initWith(limit, &sample.record, inputs, state, true, zuk::MOVE_INVALID, false);
}

// The tactical phases first, then the late ones, as the node searcher pulls them; within each, a
// listed move is taken before the generator is asked again, and the first move that is not normal
// ends the phase.
template <zuk::Player P>
long drain(MoveGenerator& generator, const SearchState2Core& search) {
  long moves = 0;
  for (const bool tactical : {true, false}) {
    for (;;) {
      MoveLogProb next;
      if (generator.hasListedMove())
        next = generator.takeListed();
      else
        next = tactical ? generator.nextTacticalMove<P>(search) : generator.nextMove<P>(search);
      if (!next.move.isNormal()) break;
      ++moves;
    }
  }
  return moves;
}

// Volatile, so the move counts stay observable and the timed loops cannot be dropped.
volatile long sink = 0;

void measure(const char* modelName, const zuk::rating::FeatureSet& model, const std::vector<Sample>& samples,
             int rounds) {
  // The model is global to MoveGenerator; it is cleared at the end so no pointer to `model`
  // remains set after this call.
  MoveGenerator::setRatingModel(&model);
  auto generator = std::make_unique<MoveGenerator>();
  std::printf("%s:\n", modelName);
  // The operation count per timed run: each sample once per round, so 200 samples at 20 rounds are
  // 4000 nodes.
  const long nodes = static_cast<long>(samples.size()) * rounds;
  for (const int limit : {400, 800, 1200}) {
    long moves = 0;
    const double ns = zuk::bench::medianNanosecondsPerOp(nodes, [&] {
      moves = 0;
      for (int r = 0; r < rounds; ++r) {
        for (const Sample& s : samples) {
          setUp(*generator, s, limit);
          // Drain is a template on the side to move, so the side is chosen here per node.
          moves += s.search->state.turn() == BLACK ? drain<BLACK>(*generator, *s.search)
                                                   : drain<WHITE>(*generator, *s.search);
        }
      }
    });
    sink = sink + moves;
    std::printf("set-up + full drain, limit %4d  %10.0f nodes/s  %8.1f ns/node  %5.1f moves/node\n", limit, 1e9 / ns,
                ns, static_cast<double>(moves) / static_cast<double>(nodes));
  }
  long rootMoves = 0;
  const double rootNs = zuk::bench::medianNanosecondsPerOp(nodes, [&] {
    rootMoves = 0;
    for (int r = 0; r < rounds; ++r) {
      for (const Sample& s : samples) {
        // The root list uses a fixed limit of 1000, unlike the three limits of the drain.
        setUp(*generator, s, 1000);
        LogProbVector out;
        generator->generateAll(s.search->state.turn(), *s.search, out);
        rootMoves += static_cast<long>(out.size());
      }
    }
  });
  sink = sink + rootMoves;
  std::printf("generateAll at the root, limit 1000  %10.0f lists/s  %8.1f ns/list  %5.1f moves/list\n", 1e9 / rootNs,
              rootNs, static_cast<double>(rootMoves) / static_cast<double>(nodes));
  MoveGenerator::setRatingModel(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  zuk::bench::takeNoArguments(argc, argv, "move_generator");
  const std::vector<Sample> samples = middleGameNodes();
  std::printf("%zu middle-game nodes, generator %zu bytes\n", samples.size(), sizeof(MoveGenerator));
  const HashedModel model;
  measure("stand-in model (one hashed group)", model, samples, 20);
  measure("engine's model (generated data, every rating 0)", zuk::test::neutralStandardSet(), samples, 2);
  return 0;
}

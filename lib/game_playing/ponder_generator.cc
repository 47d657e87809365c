#include "game_playing/ponder_generator.h"

#include "game_playing/search_player.h"

#include <exception>
#include <iostream>

namespace zuk::game_playing {
namespace {

// The searcher searches silently over the excluded moves while it lives; every way out, an
// exception included, gives it back all root moves and its background verbosity, so that it never
// reads the list of a generator that is gone.
class GeneratorSearchSettings {
 public:
  GeneratorSearchSettings(SearchPlayer& searcher, const move_generation::MoveVector& excluded) : searcher_(searcher) {
    searcher_.setExcludedRootMoves(&excluded);
    searcher_.setVerbose(0);
  }
  ~GeneratorSearchSettings() {
    searcher_.setExcludedRootMoves(nullptr);
    searcher_.setVerbose(1);
  }
  GeneratorSearchSettings(const GeneratorSearchSettings&) = delete;
  GeneratorSearchSettings& operator=(const GeneratorSearchSettings&) = delete;

 private:
  SearchPlayer& searcher_;
};

}  // namespace

Generator::Generator(GameState& game, SearchPlayer& searcher, RunStatusWord& status, boost::mutex& mutex, int seconds,
                     bool byoyomi)
    : game_(game), searcher_(searcher), status_(status), mutex_(mutex), seconds_(seconds), byoyomi_(byoyomi) {}

int Generator::budgetSeconds(int seconds, bool byoyomi) {
  const int budget = seconds / (byoyomi ? 10 : 7);
  return budget < 2 ? 1 : budget;
}

Move Generator::bestMove() {
  try {
    return searchNext();
  } catch (const std::exception& e) {
    std::cerr << "Generator::bestMove " << e.what() << "\n";
    return MOVE_INVALID;
  }
}

Move Generator::searchNext() {
  // Every legal move named already: nothing is left to predict (and the list is full).
  if (generated_.size() == generated_.capacity()) return MOVE_INVALID;
  Move answer = MOVE_INVALID;
  {
    ScopedStatus scope(status_, mutex_);
    scope.set(GENERATOR_SEARCHING);
    GeneratorSearchSettings settings(searcher_, generated_);
    answer =
        searcher_.selectBestMove(game_, MoveClock{0, 0, budgetSeconds(seconds_, byoyomi_) * std::int64_t{1000}}).move;
  }
  if (answer.isNormal()) generated_.pushBack(answer);
  return answer;
}

}  // namespace zuk::game_playing

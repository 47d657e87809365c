#ifndef ZUK_GAME_PLAYING_PONDER_GENERATOR_H
#define ZUK_GAME_PLAYING_PONDER_GENERATOR_H

#include "core/basic_type.h"
#include "game_playing/ponder_status.h"
#include "move_generation/move_list.h"

#include <boost/thread/mutex.hpp>

namespace zuk::game_playing {

class GameState;
class SearchPlayer;

// Names the opponent's likely moves one at a time, best first, by short searches of the run's
// copy of the engine's player: each search leaves every move already named out of the root, so
// the first answer is what the player itself would play for the opponent, the second the best of
// the rest, and so on until the search answers no move.
//
// It refers to the run record's game, searcher, status word and mutex and lives no longer than
// the record. Used by the run's thread only.
class Generator {
 public:
  Generator(GameState& game, SearchPlayer& searcher, RunStatusWord& status, boost::mutex& mutex, int seconds,
            bool byoyomi);
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;

  // The next predicted move, or a move without a destination (MOVE_INVALID, a pass, the win
  // declaration) when there is none. A failed search writes "Generator::bestMove " and its text
  // and answers MOVE_INVALID.
  Move bestMove();

  // Seconds of one search: a tenth of the run's seconds with byoyomi, a seventh without, at
  // least 1.
  static int budgetSeconds(int seconds, bool byoyomi);

  const move_generation::MoveVector& generated() const { return generated_; }

 private:
  Move searchNext();

  GameState& game_;
  SearchPlayer& searcher_;
  move_generation::MoveVector generated_;
  RunStatusWord& status_;
  boost::mutex& mutex_;
  int seconds_;
  bool byoyomi_;
};

}  // namespace zuk::game_playing

#endif

#ifndef ZUK_GAME_PLAYING_ALPHA_BETA3_PLAYER_H
#define ZUK_GAME_PLAYING_ALPHA_BETA3_PLAYER_H

#include "game_playing/search_player.h"

#include <memory>

namespace zuk::game_playing {

// The search player of the small searcher AlphaBeta3 on the learned evaluation.
//
// Everything around the search is the search player's (settings, table set-up, time control,
// move choice); what this player adds is the searcher, and what the searcher lacks: it reports
// no line, value or statistics (a result carries only its move), and has no multi-PV width, so
// root moves to skip, the game's history and the width change nothing. It iterates by 100 from
// limit 0 up to the depth limit and reads only the standard time; the initial limit, the step
// and the node limit are not used.
//
// Two things the searcher does not do the player does for it while it runs: it ends the search
// at the maximum time (the searcher would run on to its standard time, or for ever without one),
// and it keeps a stop request in force, which the searcher's start would clear when it came
// while the search was being set up or waiting for another player's search (AlphaBeta3 runs one
// search at a time in the process).
class AlphaBeta3OpenMidEndingEvalPlayer : public SearchPlayer {
 public:
  AlphaBeta3OpenMidEndingEvalPlayer() = default;
  AlphaBeta3OpenMidEndingEvalPlayer(const AlphaBeta3OpenMidEndingEvalPlayer& other) = default;

  std::unique_ptr<ComputerPlayer> clone() const override;

  // How long before the maximum time the player stops the search, in milliseconds: the player
  // watches the clock every WATCH_PERIOD_MILLISECONDS, and the answer's way takes its time.
  static constexpr std::int64_t MAXIMUM_TIME_MARGIN = 300;
  // How often the player looks at the clock and the stop request while the search runs.
  static constexpr int WATCH_PERIOD_MILLISECONDS = 10;

 protected:
  // Half the learned capture value of a pawn, signed by the side to move.
  int signedPawnValue(const state::NumEffectState& position) const override;
  bool searcherReady() const override;
  const char* searcherName() const override { return "AlphaBeta3"; }
  std::unique_ptr<search::SearchTimer> newSearcher(const GameState& game) override;
  Move runSearcher(search::SearchTimer& searcher, SearchRun& run, MoveWithComment& result) override;
};

}  // namespace zuk::game_playing

#endif

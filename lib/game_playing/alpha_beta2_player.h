#ifndef ZUK_GAME_PLAYING_ALPHA_BETA2_PLAYER_H
#define ZUK_GAME_PLAYING_ALPHA_BETA2_PLAYER_H

#include "game_playing/search_player.h"

#include <memory>

namespace zuk::eval {
struct ProgressEval;
namespace ml {
class OpenMidEndingEval;
}
}  // namespace zuk::eval

namespace zuk::game_playing {

// The search player of the main searcher AlphaBeta2 on one evaluation: the classic ProgressEval
// or the learned OpenMidEndingEval (the player of the front end). Everything around the search is
// the search player's; this adds the searcher, the pawn value of the evaluation (for the draw
// value of the table set-up) and the test that the evaluation is loaded (the learned weights, or
// the classic pair table).
//
// A search hands the searcher the root moves to skip, the game's history, the multi-PV width and
// the settings' limits; when it finds no move, the first move of its last reported line and the
// move of its quiescence step are kept for the player's fallback.
template <class Eval>
class AlphaBeta2Player : public SearchPlayer {
 public:
  AlphaBeta2Player() = default;
  AlphaBeta2Player(const AlphaBeta2Player& other) = default;

  // A player of the same evaluation, copied as a search player is.
  std::unique_ptr<ComputerPlayer> clone() const override;

 protected:
  // Half the capture value of a pawn on the evaluation's scale, signed by the side to move.
  int signedPawnValue(const state::NumEffectState& position) const override;
  bool searcherReady() const override;
  const char* searcherName() const override { return "AlphaBeta2"; }
  std::unique_ptr<search::SearchTimer> newSearcher(const GameState& game) override;
  Move runSearcher(search::SearchTimer& searcher, SearchRun& run, MoveWithComment& result) override;
};

extern template class AlphaBeta2Player<eval::ProgressEval>;
extern template class AlphaBeta2Player<eval::ml::OpenMidEndingEval>;

using AlphaBeta2ProgressEvalPlayer = AlphaBeta2Player<eval::ProgressEval>;
using AlphaBeta2OpenMidEndingEvalPlayer = AlphaBeta2Player<eval::ml::OpenMidEndingEval>;

}  // namespace zuk::game_playing

#endif

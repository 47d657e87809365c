#ifndef ZUK_RATING_THREATMATE_FEATURES_H
#define ZUK_RATING_THREATMATE_FEATURES_H

#include "checkmate/immediate_checkmate.h"
#include "rating/feature.h"
#include "rating/group.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

// A quiet threat of mate: after the move, if the mover could move again, it would mate at once.
// The move gives no check and leaves the mover's king safe.
//
// The test plays the move on the caller's position and asks the mate-in-one test there, so it
// is far dearer than any other feature; a cheap filter on the position before the move
// (threatmatePreTest: table look-ups and mask tests, no move made, nothing allocated) lets
// through only moves that could change what the opponent king is exposed to. Because the move is
// made and undone in place, the position must not be a const object and is rated by one thread
// at a time; it is exactly as before when the test returns.

// The filter, on the position before the move; true lets the move through to the mate test.
// Without an opponent king on the board it answers false. A pass has no destination: only the
// rules on the mover's own king and the opponent king's liberties apply to it.
bool threatmatePreTest(const state::NumEffectState& state, Move move);
// For a capture next to a king with no free neighbour: whether a knight of the mover could
// check from one of the two knight squares in front of the opponent king on `opponentKing`,
// with no opponent piece but the captured one guarding that square.
bool threatmateKnightTest(const state::NumEffectState& state, Move move, Position opponentKing);

// The test run on the position after a move of P (P's opponent to move). The result stays
// false when the move gave check or left P's king attacked (no mate search runs then);
// otherwise it is whether P, given the move again, has a mate in one. The turn is handed back to
// P for the question and restored before returning.
template <Player P>
struct ThreatmateCallback {
  state::NumEffectState* state;
  bool* result;

  void operator()(Position) const {
    constexpr Player O = alt(P);
    const Position opponentKing = state->kingSquareOf(O);
    if (opponentKing.isOnBoard() && state->hasEffectAt(P, opponentKing)) return;
    const Position ownKing = state->kingSquareOf(P);
    if (ownKing.isOnBoard() && state->hasEffectAt(O, ownKing)) return;
    state->setTurn(P);
    *result = checkmate::ImmediateCheckmate::hasCheckmateMove<P>(*state);
    state->setTurn(O);
  }
};

// The filter, then the move made with ThreatmateCallback and undone. A pass goes through the
// same make and undo, whose turn flip is all it changes.
bool isThreatmate(state::NumEffectState& state, Move move);

class Threatmate : public Feature {
 public:
  Threatmate() : Feature("Tm") {}
  // isThreatmate on the caller's position, which it changes for the duration of the test.
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// "Threatmate": eight progress copies of "Tm"; index the progress class when the threat holds.
class ThreatmateGroup : public Group {
 public:
  ThreatmateGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

}  // namespace zuk::rating

#endif

#ifndef ZUK_RATING_CHECKMATE_IF_CAPTURE_H
#define ZUK_RATING_CHECKMATE_IF_CAPTURE_H

#include "core/basic_type.h"
#include "rating/feature.h"
#include "rating/group.h"
#include "state/num_effect_state.h"

namespace zuk::rating {

// A sacrifice that cannot be accepted: the moved piece stands where the opponent can take it,
// and after every capture of it the mover still mates.
//
// The full test makes the move, lists the captures and runs a fixed-depth mate search after each,
// so a static filter on the position before the move comes first (attack data, King8Info and
// tables only): it lets a move through only when the destination is attacked by the opponent
// and a capturer would leave a hole near its king (it guards the king's block, stands next to
// the king or on one of the mover's long lines, or is the last guard of a knight check). M is
// the mover, O the opponent.
//
// The test makes and undoes moves on the caller's position, so a position is tested by one
// thread at a time; it is exactly as before when the test returns.

// The filter. False without an O king on the board.
bool checkmateIfCapturePreTest(const state::NumEffectState& state, Move move);
// The move made, checkmateIfCaptureAfterMove asked, the move undone.
bool checkmateIfCapture(state::NumEffectState& state, Move move, int depth);
// On the position after M's move (O to move), the moved piece on `to`: false when M's king is
// left attacked or O cannot capture on `to`; otherwise true when every capture that is tested
// is answered by a fixed-depth mate of M (a capture that leaves O's king attacked counts as
// answered). While O is in check from some other piece, or from two, only the king's captures
// are tested.
bool checkmateIfCaptureAfterMove(state::NumEffectState& state, Position to, int depth);

// What checkmateIfCapture runs on the position after the move.
struct CheckmateIfCaptureCallback {
  state::NumEffectState* state;
  int depth;
  bool result = false;

  void operator()(Position to) { result = checkmateIfCaptureAfterMove(*state, to, depth); }
};

// O attacks the destination, the filter holds and the full test (depth 0: a mate in one after
// each capture) holds. Makes and undoes moves on the caller's position, which is therefore never
// a const object.
class CheckmateIfCapture : public Feature {
 public:
  CheckmateIfCapture() : Feature("CC") {}
  bool match(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

// "CheckmateCap": eight progress copies of "CC"; index the progress class when it holds.
class CheckmateIfCaptureGroup : public Group {
 public:
  CheckmateIfCaptureGroup();
  void show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const override;
  int findMatch(const state::NumEffectState& state, Move move, const MoveRatingContext& context) const override;
};

}  // namespace zuk::rating

#endif

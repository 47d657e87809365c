/*
 * Rates each candidate move as a sum of per-group feature ratings, where each group adds
 * groupRating for the feature it selects. rate sums the groups marked normal, then adds three
 * special groups (capture, checkmate-if-capture, send-off). A negative capture value is softened
 * when a mate or a send-off comes with it. rateWithLimit sums every group in index order and stops
 * at checkpoints when even an optimistic rest cannot reach the table's threshold. generateRating
 * builds the candidates, drops king moves onto attacked squares and moves that break a pin, rates
 * the rest and sorts them.
 */
#include "rating/feature_set.h"

#include "core/board_table.h"
#include "move_generation/all_moves.h"
#include "move_generation/escape.h"
#include "rating/move_rating_context.h"
#include "state/num_effect_state.h"

#include <algorithm>

namespace zuk::rating {

namespace {

// The rating a move must still be able to reach, by progress class (rows) and limit / 50
// (columns, limits 0..799), for rateWithLimit to go on with it.
constexpr int RATE_THRESHOLDS[MoveRatingContext::PROGRESS_CLASSES][16] = {
    {0, 0, 0, 0, 0, 0, 100, 100, 50, 0, 0, -75, -100, -150, -200, -200},
    {0, 0, 0, 0, 0, 0, 125, 125, 125, 25, 25, -50, -50, -100, -125, -225},
    {0, 0, 0, 0, 0, 0, 100, 75, 100, 25, 0, -25, -50, -100, -125, -175},
    {0, 0, 0, 0, 0, 0, 75, 50, 75, 0, -25, -25, -75, -100, -125, -200},
    {0, 0, 0, 0, 0, 0, 125, 125, 150, 50, 50, 50, -25, 0, -50, -200},
    {0, 0, 0, 0, 0, 0, 175, 200, 200, 75, 75, 75, 0, 0, -175, -300},
    {0, 0, 0, 0, 0, 0, 175, 175, 200, 50, 75, 75, 25, 0, -100, -250},
    {0, 0, 0, 0, 0, 0, 225, 200, 225, 75, 100, 75, 50, 0, 0, -250},
};

// The rating a pruned move gets. generateRating keeps only ratings of at least PRUNED_RATING + 1,
// so a move whose groups sum to exactly this value is dropped as well.
constexpr int PRUNED_RATING = -4000;
// Groups g with g % 8 == 7 are followed by a statistical checkpoint.
constexpr int CHECKPOINT_PERIOD = 8;

}  // namespace

RatedMove FeatureSet::rate(const state::NumEffectState& state, bool inCheck, const MoveRatingContext& context,
                           Move move) const {
  int sum = 0;
  for (int g = 0; g < groupCount(); ++g) {
    // The special groups are left to the code below. While in check, only groups flagged as
    // effective in check count.
    if (!normalGroups_[g] || (inCheck && !effectiveInCheckFlags_[g])) continue;
    sum += groupRating(state, context, move, g);
  }
  // A negative group number means the set has no such group, which then adds 0.
  const auto special = [&](int g) { return g < 0 ? 0 : groupRating(state, context, move, g); };
  const int capture = special(captureGroup_);
  const int checkmateIfCapture = special(checkmateIfCaptureGroup_);
  const int sendOff = special(sendOffGroup_);
  int adjusted = capture;
  // Example: capture -200 with checkmateIfCapture 30 becomes 0. Capture -200 with sendOff 40 and
  // no mate becomes -100; integer division rounds toward zero, so -7 gives -3.
  if (checkmateIfCapture > 0) {
    adjusted = std::max(capture, 0);
  } else if (sendOff > 0 && capture < 0) {
    adjusted = capture / 2;
  }
  const int base = sum + checkmateIfCapture + sendOff;
  // Example: base 100 and adjusted -100 give ratings 0 and 100. The second value is never below
  // the first.
  return RatedMove(move, base + adjusted, base + std::max(adjusted, 0));
}

RatedMove FeatureSet::rateWithLimit(const state::NumEffectState& state, bool inCheck, const MoveRatingContext& context,
                                    int limit, Move move) const {
  // The table's 16 columns cover limits 0 to 799, with column = limit / 50 (a limit of 320 gives
  // column 6). Above 799 no pruning is done.
  if (limit > 799) return rate(state, inCheck, context, move);
  // The threshold table starts at limit 0; below it nothing is asked for either.
  const int threshold = RATE_THRESHOLDS[context.progressClass()][std::max(limit, 0) / 50];
  int sum = 0;
  int capture = 0;
  for (int g = 0; g < groupCount(); ++g) {
    // Unlike rate, every group counts here, special ones included. The capture group must come
    // before the checkmate-if-capture group, or the take-back below sees capture still at 0.
    if (inCheck && !effectiveInCheckFlags_[g]) continue;
    const int value = groupRating(state, context, move, g);
    sum += value;
    if (g == captureGroup_) {
      capture = value;
    } else if (g == checkmateIfCaptureGroup_ && value > 0 && capture < 0) {
      // A capture that leaves a mate behind loses nothing: its negative value is taken back.
      sum -= capture;
      capture = 0;
    }
    // At groups 7, 15, 23 and so on, the statistics of the groups still to come bound what they
    // can add. Example: threshold 100, sum -50, restMean 80 and restSpread 40 give 70 < 100, so
    // the move is pruned.
    if (g % CHECKPOINT_PERIOD == CHECKPOINT_PERIOD - 1) {
      const GroupStatistics& s = groupStatistics_[g];
      if (s.restMean + s.restSpread + sum < threshold) return RatedMove(move, PRUNED_RATING, PRUNED_RATING);
    }
  }
  return RatedMove(move, sum, sum + std::max(capture, 0));
}

void FeatureSet::generateRating(const state::NumEffectState& state, const MoveRatingContext& context, int limit,
                                RatedMoveVector& out, bool fullRating) const {
  const Player turn = state.turn();
  const bool inCheck = isInCheck(state);
  move_generation::MoveVector candidates;
  if (inCheck) {
    move_generation::generateEscapeMoves(state, candidates);
  } else {
    move_generation::generateAllMoves(turn, state, candidates);
  }
  const Position king = state.kingSquareOf(turn);
  const PieceMask pinned = state.pinnedPieces(turn);
  // Pins are checked only outside check, and only when the context says the mover has pinned
  // pieces.
  const bool checkPins = !inCheck && context.myPinned.any();
  for (const Move move : candidates) {
    // A king move onto a square the opponent attacks is dropped.
    if (move.ptype() == KING && state.hasEffectAt(alt(turn), move.to())) continue;
    // A pinned piece may move only along the line through its king. Its origin and destination
    // must lie in the same long direction from the king, otherwise the move is dropped.
    if (checkPins && !move.isDrop() && pinned.test(state.boardWord(move.from()).number()) &&
        BoardTable::longDirection(king, move.to()) != BoardTable::longDirection(king, move.from()))
      continue;
    if (fullRating) {
      out.pushBack(rate(state, inCheck, context, move));
    } else {
      const RatedMove rated = rateWithLimit(state, inCheck, context, limit, move);
      // Moves that rateWithLimit pruned are not kept.
      if (rated.rating() >= PRUNED_RATING + 1) out.pushBack(rated);
    }
  }
  out.sort();
}

}  // namespace zuk::rating

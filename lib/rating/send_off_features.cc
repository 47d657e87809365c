/*
 * Marks moves that land on the rating context's recorded squares next to the opponent king, split
 * by whether they capture and by the game-progress class.
 */
#include "rating/send_off_features.h"

#include "rating/move_rating_context.h"

#include <algorithm>

namespace zuk::rating {

bool isSendOffSquare(const MoveRatingContext& context, Position square) {
  const auto& squares = context.kingNeighbourSquares;
  return std::find(squares.begin(), squares.end(), square.index()) != squares.end();
}

SendOff::SendOff(bool capture) : Feature("SO"), capture_(capture) {}

bool SendOff::match(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  return isSendOffSquare(context, move.to()) && move.isCapture() == capture_;
}

SendOffGroup::SendOffGroup() : Group("SendOff") {
  // Capture is the outer loop and the class the inner one, which is the layout findMatch indexes
  // into.
  for (const bool capture : {false, true})
    for (int band = 0; band < MoveRatingContext::PROGRESS_CLASSES; ++band) push_back(new SendOff(capture));
}

void SendOffGroup::show(std::ostream& os, int nameWidth, FeatureRange range, const std::vector<double>& weights) const {
  showAll(os, nameWidth, range, weights);
}

int SendOffGroup::findMatch(const state::NumEffectState&, Move move, const MoveRatingContext& context) const {
  if (!isSendOffSquare(context, move.to())) return -1;
  // Each copy's match ignores progress, so the class is chosen here; with eight classes, a capture
  // in class 3 yields 8 + 3 = 11.
  return (move.isCapture() ? MoveRatingContext::PROGRESS_CLASSES : 0) + context.progressClass();
}

}  // namespace zuk::rating
